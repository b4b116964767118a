#pragma once
// A controller with the real GStreamer output over fixture files in a temporary
// "PreviewAudio" folder, for tests and the benchmark that listen to the null sink.

#include "playback_fakes.h"

#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>

struct GstPlaybackRig
{
    // Tone files are written for every track of `library` that has a resource name, each
    // `seconds` long, each mode a little higher than the last.
    explicit GstPlaybackRig(std::map<Mood, QList<Track>> library, double seconds = 3.0);

    bool isValid() const { return m_valid; }
    QString pathFor(const Track &track) const;

    QTemporaryDir folder;
    RecordingRemoteCommands *remoteCommands = nullptr;
    QStringList consoleLines;
    std::unique_ptr<AudioPlayerController> controller;

private:
    bool m_valid = true;
};
