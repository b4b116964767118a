#pragma once
// Small real audio files made at run time for tests and the benchmark.

#include <QString>

namespace AudioFixtures {

// An AAC-in-MP4 sine tone, as the shipped tracks are encoded (ffmpeg's AAC encoder, which
// records its delay and padding in an edit list). False if ffmpeg failed.
bool writeTone(const QString &path, double seconds, int frequencyHz = 440, double amplitude = 0.5);
// The same, exactly `samples` samples long at 44.1 kHz (a length need not be whole milliseconds).
bool writeToneOfSamples(const QString &path, qint64 samples, int frequencyHz, double amplitude);

// An MP4 with one short video stream and no audio.
bool writeVideoOnly(const QString &path);
// An MP4 with a video stream beside an AAC sine tone of the same length.
bool writeToneWithVideo(const QString &path, double seconds);

// The first `bytes` bytes of `source`, written to `path`.
bool writeTruncatedCopy(const QString &source, const QString &path, qint64 bytes);

bool writeText(const QString &path, const QByteArray &content);

} // namespace AudioFixtures
