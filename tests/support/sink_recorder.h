#pragma once
// Records what the null sink of the PulseAudio server that PULSE_SERVER names plays (a test's
// own PrivatePulseServer, or the session's), from its monitor, as mono 16-bit samples at 48 kHz,
// and measures loudness and holes in it. Tests and the benchmark use it to hear the real player.
//
// The recording is also a clock: the server renders the null sink in real time on a thread of
// its own, and nothing it rendered is lost when this process reads late, so a stretch of so
// many samples is that much time at the sink, whatever the machine's load did to this process.

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QVector>

#include <atomic>
#include <mutex>
#include <thread>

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
    // poll(), then the count: where in the recording "now" is at the latest (parec may still
    // hold a little that was played before).
    qint64 mark();
    static constexpr qint64 samplesIn(double ms) { return qint64(ms * sampleRate / 1000.0); }
    static constexpr double msIn(qint64 samples) { return double(samples) * 1000.0 / sampleRate; }
    // Spins the event loop until the recording holds `count` samples; false if that has not
    // happened within `deadlineMs` (which only limits a hang).
    bool waitForSamples(qint64 count, int deadlineMs = 20000);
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
    // The first sample at or after `from` that begins a run of at least `minMs` of quiet
    // samples (below `threshold`) within the recording, or -1.
    qint64 firstQuietRun(qint64 from, double threshold, double minMs) const;
    // How long [from, to) sounds: the milliseconds of its 10 ms blocks that peak above
    // `threshold`. Holes do not lengthen it, so a stalled player does not fake more sound.
    double soundingMs(qint64 from, qint64 to, double threshold) const;
    // [from, to) drawn for a failure message, one character per `blockMs`: '#' peaks above
    // `loud`, '.' below `quiet`, '-' between.
    QString profile(qint64 from, qint64 to, double quiet, double loud, double blockMs = 20) const;
    // The frequency of a steady sine in [from, to), from its zero crossings; 0 if silent.
    double frequencyHz(qint64 from, qint64 to, double threshold) const;

private:
    void readUntilEnd();
    bool isRecording();

    // parec is read on a thread of its own: read from the main thread, its pipe would fill
    // whenever that thread blocks (a fixture written, a pipeline prerolled), parec would stall
    // behind it, and the recording would lag behind the sink by as long, so that a mark taken
    // then would point into the past.
    qint64 m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    // What the reader has taken in and poll() not yet; guarded by m_mutex.
    QByteArray m_incoming;
    QList<QPair<double, qint64>> m_incomingArrivals;
    qint64 m_bytesRead = 0;
    std::atomic<bool> m_ended{false};

    QElapsedTimer m_clock;
    QVector<qint16> m_samples;
    QByteArray m_partial;
    // (elapsed ms, sample count after that read), one per read.
    QList<QPair<double, qint64>> m_arrivals;
};
