#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// What an MP4 file says about its first sound track: where each coded frame lies and which
// stretch of the decoded samples is meant to be heard. An AAC encoder primes its output with
// silence and pads the last frame; the file's edit list says how much of each to drop.
struct Mp4AudioTrack
{
    struct Sample
    {
        quint64 offset = 0; // in the file
        quint32 size = 0;
        qint64 time = 0;     // decode time, in `timescale` units
        qint64 duration = 0; // in `timescale` units
    };

    qint64 timescale = 0;
    // The first sample to be heard, and how many, both in `timescale` units of the decoded
    // stream (for AAC-LC in MP4 one unit is one sample).
    qint64 presentedStart = 0;
    qint64 presentedLength = 0;
    // Whether an edit list said so; without one the whole track is presented.
    bool edited = false;
    std::vector<Sample> samples;

    qint64 presentedEnd() const { return presentedStart + presentedLength; }
    // The index of the sample that starts at `time`, or -1.
    qint64 indexAt(qint64 time) const;
};

// Reads the sample table and edit list of the first sound track in the MP4 file at `path`.
// Nothing when the file is not MP4, has no sound track, or its edit list is not one plain
// stretch of the track played at normal speed.
std::optional<Mp4AudioTrack> readMp4AudioTrack(const QString &path);
