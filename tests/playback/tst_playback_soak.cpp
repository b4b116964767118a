// A minute of random use of the real player (controller commands and MPRIS calls over a bus of
// the test's own, short tracks that end often), after which it must hold what it held after a
// warm-up: one pipeline, sound at the sink, and flat descriptors, threads and memory.
// A long run, so only on request: SOLVANE_SOAK=1. SOLVANE_SOAK_SECONDS sets its length (60 s
// by default) and SOLVANE_SOAK_SEED its seed (from the clock by default); both are printed at
// the start, so that a failed run can be repeated. Beyond a few minutes run the binary itself,
// past ctest's deadline.

#include "playback_soak.h"
#include "private_test_main.h"
#include "process_figures.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QApplication>
#include <QtTest>

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_sanitized = true;
#else
constexpr bool k_sanitized = false;
#endif
// Tolerances against the warm-up: a descriptor or thread may be in flight (a pipeline being
// torn down, GStreamer's thread pool), memory may settle into a few more heap pages. A leak
// of the old kind was two descriptors and 360 KB per start, hundreds of starts per run.
constexpr int k_extraDescriptors = 3;
constexpr int k_extraThreads = 6;
constexpr qint64 k_extraResidentKb = 8 * 1024;
constexpr int k_warmUpMs = 10 * 1000;
// Only limits a hang.
constexpr int k_deadline = 30000;
} // namespace

class TestPlaybackSoak : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void randomUseLeavesNothingBehind();
};

void TestPlaybackSoak::initTestCase()
{
    if (qEnvironmentVariableIntValue("SOLVANE_SOAK") != 1)
        QSKIP("a long run, made only on request: SOLVANE_SOAK=1 runs it (SOLVANE_SOAK_SECONDS "
              "sets its length, SOLVANE_SOAK_SEED its seed)");
    GstAudioOutput::initializeBackend();
}

void TestPlaybackSoak::randomUseLeavesNothingBehind()
{
    const int seconds = qEnvironmentVariableIntValue("SOLVANE_SOAK_SECONDS") > 0
        ? qEnvironmentVariableIntValue("SOLVANE_SOAK_SECONDS")
        : 60;
    const quint32 seed = PlaybackSoak::defaultSeed();
    qInfo().noquote() << QStringLiteral("soak of %1 s after a %2 s warm-up, seed %3 "
                                        "(SOLVANE_SOAK_SECONDS=%1 SOLVANE_SOAK_SEED=%3 repeat it)")
                             .arg(seconds).arg(k_warmUpMs / 1000).arg(seed);
    PlaybackSoak soak(3, 1.0, seed);
    QVERIFY(soak.isValid());

    soak.visitEveryTrack();
    soak.run(k_warmUpMs);
    QVERIFY2(soak.settlePlaying(), "not playing after the warm-up");
    const ProcessFigures warm = ProcessFigures::now();
    soak.run(seconds * 1000);
    QVERIFY2(soak.settlePlaying(), "not playing after the soak");
    // What is still in flight (a pipeline being torn down) is given time to go; the figures are
    // judged below either way.
    ProcessFigures after;
    (void)QTest::qWaitFor([&] {
        after = ProcessFigures::now();
        return after.descriptors <= warm.descriptors + k_extraDescriptors
            && after.threads <= warm.threads + k_extraThreads;
    }, k_deadline);
    qInfo().noquote() << "seed" << soak.seed() << "-" << soak.commands() << "commands,"
                      << soak.naturalEnds() << "natural ends";
    qInfo().noquote() << "after the warm-up:" << warm.toString();
    qInfo().noquote() << "at the end:       " << after.toString()
                      << (k_sanitized ? "(memory not judged under the sanitizer)" : "");

    QVERIFY2(soak.naturalEnds() > 5, "the soak needs natural ends as well as commands");
    QTRY_COMPARE_WITH_TIMEOUT(GstPlaybackPipeline::liveCount(), 1, k_deadline);
    AudioPlayerController &controller = soak.controller();
    QVERIFY(controller.isPlaying());
    // Listened to only now: a recording kept in memory (96 KB a second) would count as growth.
    SinkRecorder recorder;
    QVERIFY(recorder.start());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.recentPeak(100) > 0.05, k_deadline);
    QVERIFY2(after.descriptors <= warm.descriptors + k_extraDescriptors,
             qPrintable(after.toString()));
    QVERIFY2(after.threads <= warm.threads + k_extraThreads, qPrintable(after.toString()));
    if (!k_sanitized)
        QVERIFY2(after.residentKb <= warm.residentKb + k_extraResidentKb,
                 qPrintable(after.toString()));
}

int main(int argc, char **argv)
{
    // It owns the MPRIS name and plays for a minute: on a bus and a sound server of its own.
    return execOnPrivateBus<QApplication, TestPlaybackSoak>(argc, argv, TestSound::privateServer);
}

#include "tst_playback_soak.moc"
