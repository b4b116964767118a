#include "sink_recorder.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

SinkRecorder::SinkRecorder() = default;

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::start()
{
    // Without a small latency the null sink renders far ahead and its monitor reports
    // silence that was never played.
    const QByteArray rate = "--rate=" + QByteArray::number(sampleRate);
    const char *const arguments[] = {"parec", "-d", "nullsink.monitor", "--latency-msec=10",
                                     "--format=s16le", rate.constData(), "--channels=1",
                                     "--raw", nullptr};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // posix_spawn, not fork: this process runs GStreamer's threads.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "parec", &actions, nullptr,
                                     const_cast<char *const *>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        qWarning() << "parec could not be started:" << std::strerror(spawned);
        return false;
    }
    m_pid = pid;
    m_fd = fds[0];
    m_ended = false;
    m_clock.start();
    m_reader = std::thread([this] { readUntilEnd(); });
    // parec is ready once the stream delivers its first bytes; on a loaded machine the first
    // ones can take seconds.
    const QDeadlineTimer deadline(15000);
    while (mark() == 0 && isRecording() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_samples.isEmpty())
        qWarning() << "parec delivered nothing (its own words, if any, are above)";
    return !m_samples.isEmpty();
}

void SinkRecorder::readUntilEnd()
{
    char buffer[8192];
    while (true) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const double at = double(m_clock.nsecsElapsed()) / 1e6;
        std::lock_guard lock(m_mutex);
        m_incoming.append(buffer, got);
        m_bytesRead += got;
        m_incomingArrivals.append({at, m_bytesRead / 2});
    }
    m_ended = true;
}

bool SinkRecorder::isRecording()
{
    return m_pid > 0 && !m_ended;
}

void SinkRecorder::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    const QDeadlineTimer deadline(3000);
    int status = 0;
    while (waitpid(pid_t(m_pid), &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid_t(m_pid), SIGKILL);
            waitpid(pid_t(m_pid), &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    // parec's end closed the pipe's writing end, so the reader has reached its end.
    if (m_reader.joinable())
        m_reader.join();
    ::close(m_fd);
    m_fd = -1;
}

void SinkRecorder::poll()
{
    QByteArray incoming;
    QList<QPair<double, qint64>> arrivals;
    {
        std::lock_guard lock(m_mutex);
        incoming.swap(m_incoming);
        arrivals.swap(m_incomingArrivals);
    }
    m_partial += incoming;
    const qint64 whole = m_partial.size() / 2;
    if (whole > 0) {
        const qint64 first = m_samples.size();
        m_samples.resize(first + whole);
        for (qint64 i = 0; i < whole; ++i)
            m_samples[first + i] = qFromLittleEndian<qint16>(m_partial.constData() + 2 * i);
        m_partial.remove(0, int(whole * 2));
    }
    m_arrivals.append(arrivals);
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
        if (deadline.hasExpired() || !isRecording())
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
