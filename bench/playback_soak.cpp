// What the player holds over long use: descriptors, threads and resident memory after 50 and
// after 500 track starts, after a short and a long stretch of gapless play, and before and
// after a long random soak (the soak test's commands, for longer). Figures only; nothing is
// judged. SOLVANE_BENCH_SHORT=1 runs a few seconds of each, to show the bench still works.

#include "gst_playback_rig.h"
#include "playback_soak.h"
#include "process_figures.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <limits>

namespace {
bool quick()
{
    return qEnvironmentVariableIntValue("SOLVANE_BENCH_SHORT") > 0;
}

void report(const char *when, const ProcessFigures &figures)
{
    std::printf("  %-28s %s, %d pipelines, %d elements\n", when, qPrintable(figures.toString()),
                GstPlaybackPipeline::liveCount(), GstPlaybackPipeline::liveElementCount());
    std::fflush(stdout);
}

void manyStarts()
{
    const int total = quick() ? 60 : 500;
    std::printf("track starts (next every 30 ms):\n");
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 3), 2.0);
    AudioPlayerController &controller = *rig.controller;
    controller.selectMood(Mood::focus);
    for (int i = 1; i <= total; ++i) {
        controller.playNextTrack();
        QTest::qWait(30);
        if (i == 50 || i == total) {
            QTest::qWait(300);
            report(qPrintable(QStringLiteral("after %1 starts").arg(i)), ProcessFigures::now());
        }
    }
}

// SOLVANE_BENCH_GAPLESS_MINUTES=N plays gaplessly for N minutes instead (and nothing else),
// with figures every five minutes: the long-listening figure.
int gaplessMinutes()
{
    return qEnvironmentVariableIntValue("SOLVANE_BENCH_GAPLESS_MINUTES");
}

void longGapless()
{
    const int minutes = gaplessMinutes();
    const int total = minutes > 0 ? std::numeric_limits<int>::max() : quick() ? 20 : 400;
    std::printf("gapless play of 0.5 s tracks:\n");
    GstPlaybackRig rig(makeTestLibrary({Mood::tempo}, 4), 0.5);
    AudioPlayerController &controller = *rig.controller;
    const int &ends = rig.shownPositionCount();
    controller.selectMood(Mood::tempo);
    bool early = false;
    QElapsedTimer clock;
    clock.start();
    qint64 nextReportMs = 5 * 60 * 1000;
    while (ends <= total) {
        QTest::qWait(50);
        if (!early && ends > 20 && total > 20) {
            early = true;
            report("after 20 ends", ProcessFigures::now());
        }
        if (minutes > 0 && clock.elapsed() >= nextReportMs) {
            report(qPrintable(QStringLiteral("%1 min, %2 ends").arg(nextReportMs / 60000).arg(ends)),
                   ProcessFigures::now());
            if (clock.elapsed() >= qint64(minutes) * 60 * 1000)
                return;
            nextReportMs += 5 * 60 * 1000;
        }
    }
    report(qPrintable(QStringLiteral("after %1 ends").arg(total)), ProcessFigures::now());
}

void soak()
{
    const int seconds = quick() ? 15 : 300;
    std::printf("random soak, %d s after a warm-up:\n", seconds);
    PlaybackSoak soak(3, 1.0);
    soak.visitEveryTrack();
    soak.run(10 * 1000);
    soak.settlePlaying();
    report("after the warm-up", ProcessFigures::now());
    soak.run(seconds * 1000);
    soak.settlePlaying();
    report("at the end", ProcessFigures::now());
    std::printf("  %d commands, %d natural ends, seed %u\n", soak.commands(), soak.naturalEnds(),
                soak.seed());
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    GstAudioOutput::initializeBackend();
    report("at start", ProcessFigures::now());
    if (gaplessMinutes() > 0) {
        longGapless();
        return 0;
    }
    manyStarts();
    longGapless();
    soak();
    return 0;
}
