// What playing costs the player: CPU seconds and context switches per second over a stretch of
// steady play of one shipped track, for the audio sink's buffering, beside gst-play-1.0 on the
// same file in the same run; then what the same buffering means for a pause: how long after
// the call the sink falls silent. SOLVANE_BENCH_SHORT=1 makes it a few seconds long.

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"
#include "sink_recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Waits in the event loop without polling it (QTest::qWait wakes every few milliseconds, which
// would count as the player's wakeups).
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Cost
{
    double cpuSeconds = 0;
    qint64 switches = 0;
};

Cost costOf(qint64 pid)
{
    Cost cost;
    const QString root = QStringLiteral("/proc/%1").arg(pid);
    QFile stat(root + QStringLiteral("/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = stat.readAll().split(')').last().simplified().split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        if (fields.size() > 13)
            cost.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / 100.0;
    }
    for (const QString &task : QDir(root + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(root + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches") || line.startsWith("nonvoluntary_ctxt_switches"))
                cost.switches += line.split(':').last().trimmed().toLongLong();
        }
    }
    return cost;
}

void print(const char *who, const Cost &before, const Cost &after, int seconds)
{
    std::printf("  %-14s %.2f s CPU per %d s, %lld context switches a second\n", who,
                after.cpuSeconds - before.cpuSeconds, seconds,
                (after.switches - before.switches) / seconds);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIntValue("SOLVANE_BENCH_SHORT") > 0 ? 5 : 30;
    const QString file = QStringLiteral(SOLVANE_SOURCE_RESOURCES "/PreviewAudio/focus-1.m4a");
    GstAudioOutput::initializeBackend();
    std::printf("playing %s for %d s:\n", qPrintable(QFileInfo(file).fileName()), seconds);

    QString error;
    auto pipeline = GstPlaybackPipeline::open(file, &error, 0.65);
    if (!pipeline) {
        std::printf("  cannot play: %s\n", qPrintable(error));
        return 1;
    }
    pipeline->play();
    idle(2000);
    const Cost oursBefore = costOf(QCoreApplication::applicationPid());
    idle(seconds * 1000);
    const Cost oursAfter = costOf(QCoreApplication::applicationPid());
    print("solvane", oursBefore, oursAfter, seconds);

    // Recorded only now: the recorder's own low-latency stream makes the server render the
    // sink in small pieces, which would have counted in the figures above.
    SinkRecorder recorder;
    if (recorder.start()) {
        std::vector<double> heard;
        for (int i = 0; i < (seconds > 5 ? 5 : 3); ++i) {
            idle(800);
            QElapsedTimer clock;
            clock.start();
            pipeline->pause();
            double silentAfter = -1;
            while (clock.elapsed() < 1000 && silentAfter < 0) {
                idle(2);
                recorder.poll();
                if (recorder.recentPeak(10) < 0.001)
                    silentAfter = double(clock.nsecsElapsed()) / 1e6;
            }
            heard.push_back(silentAfter);
            idle(300);
            pipeline->play();
        }
        std::sort(heard.begin(), heard.end());
        std::printf("  pause silent at the sink after %.0f ms (median of %zu, max %.0f)\n",
                    heard[heard.size() / 2], heard.size(), heard.back());
        std::fflush(stdout);
    } else {
        std::printf("  pause: the sink's monitor cannot be recorded\n");
    }
    recorder.stop(); // before gst-play-1.0 is measured, for the same reason
    pipeline.reset();

    QProcess peer;
    peer.start(QStringLiteral("gst-play-1.0"), {QStringLiteral("--no-interactive"), file});
    if (!peer.waitForStarted(5000)) {
        std::printf("  gst-play-1.0 did not start\n");
        return 0;
    }
    idle(2000);
    const Cost theirsBefore = costOf(peer.processId());
    idle(seconds * 1000);
    const Cost theirsAfter = costOf(peer.processId());
    print("gst-play-1.0", theirsBefore, theirsAfter, seconds);
    const double theirCpu = theirsAfter.cpuSeconds - theirsBefore.cpuSeconds;
    const double theirSwitches = double(theirsAfter.switches - theirsBefore.switches);
    if (theirCpu > 0 && theirSwitches > 0) {
        std::printf("  ratio          CPU %.2f, context switches %.2f (goal <= 0.8 each)\n",
                    (oursAfter.cpuSeconds - oursBefore.cpuSeconds) / theirCpu,
                    double(oursAfter.switches - oursBefore.switches) / theirSwitches);
    }
    peer.kill();
    peer.waitForFinished(3000);
    return 0;
}
