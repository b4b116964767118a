#pragma once
// A controller with the real GStreamer output over fixture files in a temporary
// "PreviewAudio" folder, for tests and the benchmark that listen to the null sink.

#include "playback_fakes.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

struct GstPlaybackRig
{
    // Tone files are written for every track of `library` that has a resource name, each
    // `seconds` long, each mode a little higher than the last.
    // `desktop`, when given, sets up how the controller reports to the desktop (the real
    // MPRIS service, for example) in place of the recording stand-in.
    explicit GstPlaybackRig(std::map<Mood, QList<Track>> library, double seconds = 3.0,
                            const std::function<void(PlaybackServices &)> &desktop = {});

    bool isValid() const { return m_valid; }
    QString pathFor(const Track &track) const;
    // The playlist positions shown from the first call on ("1 / 3", "2 / 3", ...), one entry
    // per change, taken once the controller's change has settled: while nobody presses
    // anything, each natural end of a track adds one. The list keeps the first 64; the count
    // goes on, so that hours of play hold no more memory than minutes.
    const QStringList &shownPositions();
    const int &shownPositionCount();

    QTemporaryDir folder;
    RecordingRemoteCommands *remoteCommands = nullptr;
    QStringList consoleLines;
    std::unique_ptr<AudioPlayerController> controller;

private:
    bool m_valid = true;
    void watchPositions();
    QStringList m_shownPositions;
    QString m_lastShownPosition;
    int m_shownPositionCount = 0;
    bool m_watchingPositions = false;
};
