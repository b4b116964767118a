#pragma once
// Records what the test session's PulseAudio null sink plays, from its monitor, as mono
// 16-bit samples at 48 kHz, and measures loudness and holes in it. Tests and the benchmark
// use it to hear the real player.

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QVector>

class SinkRecorder
{
public:
    static constexpr int sampleRate = 48000;

    SinkRecorder();
    ~SinkRecorder();

    // Starts parec on nullsink.monitor; false if it cannot run.
    bool start();
    void stop();

    // Reads what parec has delivered so far (without spinning the event loop).
    void poll();
    qint64 sampleCount() const { return m_samples.size(); }
    const QVector<qint16> &samples() const { return m_samples; }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // Milliseconds since start() at which the given sample arrived, to within one read.
    double arrivalMs(qint64 sample) const;

    // The largest absolute sample of the last `ms` milliseconds recorded (0 to 1).
    double recentPeak(int ms);
    // The largest absolute sample in [from, to).
    double peak(qint64 from, qint64 to) const;
    // The first sample at or after `from` louder than `threshold`, or -1.
    qint64 firstLoudSample(qint64 from, double threshold) const;
    // Runs of quiet samples (below `threshold`) in [from, to) that last at least `minMs`,
    // as their lengths in milliseconds; runs touching either end are left out.
    QList<double> holesMs(qint64 from, qint64 to, double threshold, double minMs) const;
    // The longest run of quiet samples in [from, to), in milliseconds.
    double longestQuietMs(qint64 from, qint64 to, double threshold) const;

private:
    QProcess m_process;
    QElapsedTimer m_clock;
    QVector<qint16> m_samples;
    QByteArray m_partial;
    // (elapsed ms, sample count after that read), one per read.
    QList<QPair<double, qint64>> m_arrivals;
};
