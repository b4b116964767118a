#include "sink_recorder.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cmath>

SinkRecorder::SinkRecorder() = default;

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::start()
{
    // Without a small latency the null sink renders far ahead and its monitor reports
    // silence that was never played.
    m_process.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("nullsink.monitor"),
                     QStringLiteral("--latency-msec=10"), QStringLiteral("--format=s16le"),
                     QStringLiteral("--rate=%1").arg(sampleRate), QStringLiteral("--channels=1"),
                     QStringLiteral("--raw")});
    m_clock.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // parec is ready once the stream delivers its first bytes; on a loaded machine the first
    // ones can take seconds.
    const QDeadlineTimer deadline(15000);
    while (m_samples.isEmpty() && m_process.state() == QProcess::Running && !deadline.hasExpired()) {
        m_process.waitForReadyRead(50);
        poll();
    }
    if (m_samples.isEmpty())
        qWarning().noquote() << "parec:" << m_process.readAllStandardError().trimmed();
    return !m_samples.isEmpty();
}

void SinkRecorder::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

void SinkRecorder::poll()
{
    m_partial += m_process.readAllStandardOutput();
    const qint64 whole = m_partial.size() / 2;
    if (whole == 0)
        return;
    const qint64 first = m_samples.size();
    m_samples.resize(first + whole);
    for (qint64 i = 0; i < whole; ++i)
        m_samples[first + i] = qFromLittleEndian<qint16>(m_partial.constData() + 2 * i);
    m_partial.remove(0, int(whole * 2));
    m_arrivals.append({double(m_clock.nsecsElapsed()) / 1e6, m_samples.size()});
}

qint64 SinkRecorder::mark()
{
    poll();
    return sampleCount();
}

bool SinkRecorder::waitForSamples(qint64 count, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (mark() < count) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        QTest::qWait(10);
    }
    return true;
}

double SinkRecorder::arrivalMs(qint64 sample) const
{
    auto it = std::lower_bound(m_arrivals.begin(), m_arrivals.end(), sample + 1,
                               [](const QPair<double, qint64> &a, qint64 s) { return a.second < s; });
    return it == m_arrivals.end() ? -1.0 : it->first;
}

double SinkRecorder::recentPeak(int ms)
{
    poll();
    const qint64 span = qint64(ms) * sampleRate / 1000;
    return peak(std::max<qint64>(0, sampleCount() - span), sampleCount());
}

double SinkRecorder::peak(qint64 from, qint64 to) const
{
    int best = 0;
    for (qint64 i = std::max<qint64>(0, from); i < std::min<qint64>(to, m_samples.size()); ++i)
        best = std::max(best, std::abs(int(m_samples[i])));
    return best / 32768.0;
}

qint64 SinkRecorder::firstLoudSample(qint64 from, double threshold) const
{
    const int level = int(threshold * 32768);
    for (qint64 i = std::max<qint64>(0, from); i < m_samples.size(); ++i) {
        if (std::abs(int(m_samples[i])) > level)
            return i;
    }
    return -1;
}

QList<double> SinkRecorder::holesMs(qint64 from, qint64 to, double threshold, double minMs) const
{
    QList<double> holes;
    const int level = int(threshold * 32768);
    from = std::max<qint64>(0, from);
    to = std::min<qint64>(to, m_samples.size());
    qint64 runStart = -1;
    for (qint64 i = from; i < to; ++i) {
        const bool quiet = std::abs(int(m_samples[i])) <= level;
        if (quiet && runStart < 0)
            runStart = i;
        if (!quiet && runStart >= 0) {
            const double ms = double(i - runStart) * 1000.0 / sampleRate;
            if (runStart > from && ms >= minMs)
                holes.append(ms);
            runStart = -1;
        }
    }
    return holes;
}

double SinkRecorder::longestQuietMs(qint64 from, qint64 to, double threshold) const
{
    const int level = int(threshold * 32768);
    qint64 run = 0;
    qint64 longest = 0;
    for (qint64 i = std::max<qint64>(0, from); i < std::min<qint64>(to, m_samples.size()); ++i) {
        run = std::abs(int(m_samples[i])) <= level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) * 1000.0 / sampleRate;
}

qint64 SinkRecorder::firstQuietRun(qint64 from, double threshold, double minMs) const
{
    const int level = int(threshold * 32768);
    const qint64 needed = std::max<qint64>(1, samplesIn(minMs));
    qint64 runStart = -1;
    for (qint64 i = std::max<qint64>(0, from); i < m_samples.size(); ++i) {
        if (std::abs(int(m_samples[i])) > level) {
            runStart = -1;
            continue;
        }
        if (runStart < 0)
            runStart = i;
        if (i + 1 - runStart >= needed)
            return runStart;
    }
    return -1;
}

double SinkRecorder::soundingMs(qint64 from, qint64 to, double threshold) const
{
    const qint64 block = samplesIn(10);
    from = std::max<qint64>(0, from);
    to = std::min<qint64>(to, m_samples.size());
    qint64 sounding = 0;
    for (qint64 start = from; start < to; start += block) {
        const qint64 end = std::min(start + block, to);
        if (peak(start, end) > threshold)
            sounding += end - start;
    }
    return msIn(sounding);
}

double SinkRecorder::frequencyHz(qint64 from, qint64 to, double threshold) const
{
    from = std::max<qint64>(0, from);
    to = std::min<qint64>(to, m_samples.size());
    if (to - from < 2 || peak(from, to) <= threshold)
        return 0.0;
    // Rising crossings only, with a little hysteresis so that noise near zero counts once.
    const int level = int(threshold * 32768);
    qint64 first = -1;
    qint64 last = -1;
    int crossings = 0;
    bool below = m_samples[from] < -level;
    for (qint64 i = from + 1; i < to; ++i) {
        const int sample = m_samples[i];
        if (sample < -level) {
            below = true;
        } else if (below && sample >= 0) {
            below = false;
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    return crossings > 0 ? double(crossings) * sampleRate / double(last - first) : 0.0;
}

QString SinkRecorder::profile(qint64 from, qint64 to, double quiet, double loud, double blockMs) const
{
    QString drawn;
    const qint64 block = std::max<qint64>(1, samplesIn(blockMs));
    from = std::max<qint64>(0, from);
    to = std::min<qint64>(to, m_samples.size());
    for (qint64 start = from; start < to; start += block) {
        const double level = peak(start, std::min(start + block, to));
        drawn += level > loud ? QLatin1Char('#') : level < quiet ? QLatin1Char('.') : QLatin1Char('-');
    }
    return drawn;
}
