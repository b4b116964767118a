// Measures the GStreamer playback path in the private test session (PulseAudio null sink):
// time from selectMood to sound, the gap between tracks, open times, and the CPU and memory
// of steady playback next to gst-play-1.0 on the same file. Prints one table.

#include "audio_fixtures.h"
#include "gst_playback_rig.h"
#include "sink_recorder.h"

#include "library/resource_locator.h"
#include "playback/gst_audio_output.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {
constexpr double k_loud = 0.05;
constexpr double k_quiet = 0.01;
constexpr double k_gapTrackSeconds = 2.0;
// Lengths of the full run; --short (the CI's form) cuts them to a few seconds in all.
int s_transitions = 6;
int s_steadySeconds = 30;
int s_soundStarts = 5;

QTextStream out(stdout);

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double maximum(const QList<double> &values)
{
    return values.isEmpty() ? -1 : *std::max_element(values.begin(), values.end());
}

// The hole at each seam of back-to-back tracks of `trackSeconds`, from the first sound on.
QList<double> seamGaps(const SinkRecorder &recorder, qint64 from, double trackSeconds, int seams)
{
    QList<double> gaps;
    const qint64 first = recorder.firstLoudSample(from, k_loud);
    if (first < 0)
        return gaps;
    const qint64 window = SinkRecorder::sampleRate / 4;
    for (int k = 1; k <= seams; ++k) {
        const qint64 seam = first + qint64(k * trackSeconds * SinkRecorder::sampleRate);
        if (seam + window > recorder.sampleCount())
            break;
        gaps.append(recorder.longestQuietMs(seam - window, seam + window, k_quiet));
    }
    return gaps;
}

struct Usage
{
    double cpuSeconds = -1;
    double peakRssMb = -1;
};

double peakRssMb(const QString &statusPath)
{
    QFile file(statusPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double childCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

double selfCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Usage measureOwnSteadyPlayback(const QString &file)
{
    GstAudioOutput output;
    AudioOpenResult result = output.openPlayer(file);
    if (!std::holds_alternative<std::unique_ptr<AudioPlayer>>(result))
        return {};
    auto &player = std::get<std::unique_ptr<AudioPlayer>>(result);
    player->setVolume(0.65f);
    player->play();
    runEventLoopFor(1000);
    const double before = selfCpuSeconds();
    runEventLoopFor(s_steadySeconds * 1000);
    return {selfCpuSeconds() - before, peakRssMb(QStringLiteral("/proc/self/status"))};
}

Usage measureGstPlay(const QString &file)
{
    QProcess player;
    player.start(QStringLiteral("gst-play-1.0"), {QStringLiteral("--no-interactive"),
                                                 QStringLiteral("-q"), file});
    if (!player.waitForStarted(5000))
        return {};
    runEventLoopFor(1000);
    const double before = childCpuSeconds(player.processId());
    runEventLoopFor(s_steadySeconds * 1000);
    Usage usage{childCpuSeconds(player.processId()) - before,
                peakRssMb(QStringLiteral("/proc/%1/status").arg(player.processId()))};
    player.kill();
    player.waitForFinished(3000);
    return usage;
}

// Our steady playback runs in a process of its own, as gst-play-1.0 does, so that the
// fixtures and recordings of the other measures do not count.
Usage measureOwnInChild(const QString &file)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--steady"), QString::number(s_steadySeconds), file});
    if (!child.waitForFinished((s_steadySeconds + 30) * 1000))
        return {};
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return {};
    return {fields[0].toDouble(), fields[1].toDouble()};
}

QList<double> gstPlayGaps(const QStringList &files)
{
    SinkRecorder recorder;
    if (!recorder.start())
        return {};
    QProcess player;
    player.start(QStringLiteral("gst-play-1.0"),
                 QStringList{QStringLiteral("--no-interactive"), QStringLiteral("-q"),
                             QStringLiteral("--gapless")} + files);
    const qint64 from = recorder.sampleCount();
    const qint64 enough = qint64((files.size() * k_gapTrackSeconds + 2) * SinkRecorder::sampleRate);
    waitUntil([&] { recorder.poll(); return recorder.sampleCount() - from > enough; },
              int(files.size() * k_gapTrackSeconds * 1000) + 20000);
    player.kill();
    player.waitForFinished(3000);
    return seamGaps(recorder, from, k_gapTrackSeconds, int(files.size()) - 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--steady") {
        s_steadySeconds = QByteArray(argv[2]).toInt();
        GstAudioOutput::initializeBackend();
        const Usage usage = measureOwnSteadyPlayback(QString::fromLocal8Bit(argv[3]));
        out << usage.cpuSeconds << ' ' << usage.peakRssMb << '\n';
        return 0;
    }
    if (argc == 2 && QByteArray(argv[1]) == "--short") {
        s_transitions = 3;
        s_steadySeconds = 3;
        s_soundStarts = 2;
    }
    QElapsedTimer clock;
    clock.start();
    GstAudioOutput::initializeBackend();
    const double initMs = clock.nsecsElapsed() / 1e6;

    // Steady playback and open times use a shipped track when there is one.
    QTemporaryDir scratch;
    QString steadyFile = ResourceLocator::applicationDefault().pathForResource(
        QStringLiteral("focus-1"), QStringLiteral("m4a"), QStringLiteral("PreviewAudio"));
    const bool shipped = !steadyFile.isEmpty();
    if (!shipped) {
        steadyFile = scratch.filePath(QStringLiteral("steady.m4a"));
        AudioFixtures::writeTone(steadyFile, s_steadySeconds + 10);
    }

    // Open times: the first open in the process, then warm ones.
    QList<double> warmOpens;
    double coldOpen = -1;
    {
        GstAudioOutput output;
        for (int i = 0; i < 6; ++i) {
            clock.restart();
            AudioOpenResult result = output.openPlayer(steadyFile);
            const double ms = clock.nsecsElapsed() / 1e6;
            if (i == 0)
                coldOpen = ms;
            else
                warmOpens.append(ms);
        }
    }

    // selectMood to the first sound, and the gaps between tracks.
    GstPlaybackRig rig(makeTestLibrary({Mood::focus, Mood::tempo}, s_transitions),
                       k_gapTrackSeconds);
    QList<double> toSound;
    QList<double> gaps;
    {
        SinkRecorder recorder;
        recorder.start();
        AudioPlayerController &controller = *rig.controller;
        for (int i = 0; i < s_soundStarts; ++i) {
            const Mood mood = i % 2 ? Mood::tempo : Mood::focus;
            recorder.poll();
            const qint64 from = recorder.sampleCount();
            const double start = recorder.elapsedMs();
            controller.selectMood(mood);
            qint64 loud = -1;
            waitUntil([&] { recorder.poll(); return (loud = recorder.firstLoudSample(from, k_loud)) >= 0; },
                      5000);
            if (loud >= 0)
                toSound.append(recorder.arrivalMs(loud) - start);
            controller.togglePlayback();
            waitUntil([&] { return recorder.recentPeak(100) < 0.001; }, 5000);
        }

        recorder.poll();
        const qint64 from = recorder.sampleCount();
        controller.selectMood(Mood::focus);
        int ends = 0;
        QObject::connect(&controller, &AudioPlayerController::objectWillChange, &controller, [&] {
            static QString last;
            if (controller.playlistPositionText() != last)
                ++ends, last = controller.playlistPositionText();
        });
        waitUntil([&] { recorder.poll(); return ends > s_transitions + 1; },
                  int((s_transitions + 2) * k_gapTrackSeconds * 1000) + 20000);
        waitUntil([&] { recorder.poll(); return false; }, 600);
        gaps = seamGaps(recorder, from, k_gapTrackSeconds, s_transitions);
        controller.togglePlayback();
    }
    QStringList files;
    // The library is held while its tracks are walked: a range over an element of a temporary
    // map would outlive the map.
    const auto referenceLibrary = makeTestLibrary({Mood::focus}, s_transitions);
    for (const Track &track : referenceLibrary.at(Mood::focus))
        files.append(rig.pathFor(track));
    const QList<double> referenceGaps = gstPlayGaps(files);

    const Usage own = measureOwnInChild(steadyFile);
    const Usage reference = measureGstPlay(steadyFile);

    auto row = [](const QString &name, const QString &value, const QString &goal) {
        out << name.leftJustified(44) << value.leftJustified(26) << goal << '\n';
    };
    auto ms = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral(" ms"); };
    out << "Steady/open file: " << (shipped ? "shipped " : "generated tone ") << steadyFile << '\n';
    out << "Gap fixtures: " << s_transitions << " generated " << k_gapTrackSeconds
        << " s AAC tones (ffmpeg, edit list), " << gaps.size() << " transitions\n\n";
    row(QStringLiteral("measure"), QStringLiteral("Solvane"), QStringLiteral("goal / gst-play-1.0"));
    row(QStringLiteral("backend init (gst_init + plugins)"), ms(initMs), QString());
    row(QStringLiteral("selectMood -> first sound (median, max)"),
        ms(median(toSound)) + " / " + ms(maximum(toSound)), QString());
    row(QStringLiteral("gap at end of track (median, max)"),
        ms(median(gaps)) + " / " + ms(maximum(gaps)),
        QStringLiteral("<= 10 ms median; gst-play --gapless %1 / %2")
            .arg(ms(median(referenceGaps)), ms(maximum(referenceGaps))));
    row(QStringLiteral("open time cold (first in process)"), ms(coldOpen), QString());
    row(QStringLiteral("open time warm (median of 5)"), ms(median(warmOpens)), QString());
    row(QStringLiteral("CPU seconds over %1 s playback").arg(s_steadySeconds),
        QString::number(own.cpuSeconds, 'f', 2) + " s",
        QStringLiteral("gst-play %1 s, ratio %2 (goal <= 1.3)")
            .arg(reference.cpuSeconds, 0, 'f', 2)
            .arg(reference.cpuSeconds > 0 ? own.cpuSeconds / reference.cpuSeconds : -1, 0, 'f', 2));
    row(QStringLiteral("peak RSS while playing (playback process)"), QString::number(own.peakRssMb, 'f', 1) + " MB",
        QStringLiteral("gst-play %1 MB, ratio %2 (goal <= 75 MB)")
            .arg(reference.peakRssMb, 0, 'f', 1)
            .arg(reference.peakRssMb > 0 ? own.peakRssMb / reference.peakRssMb : -1, 0, 'f', 2));
    out.flush();
    return 0;
}
