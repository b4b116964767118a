// A minute of random use of the real player (controller commands and MPRIS calls over the
// private session bus, short tracks that end often), after which it must hold what it held
// after a warm-up: one pipeline, sound at the sink, and flat descriptors, threads and memory.
// SOLVANE_SOAK_SEED repeats a run; SOLVANE_SOAK_SECONDS changes its length.

#include "playback_soak.h"
#include "process_figures.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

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
    GstAudioOutput::initializeBackend();
}

void TestPlaybackSoak::randomUseLeavesNothingBehind()
{
    PlaybackSoak soak(3, 1.0);
    QVERIFY(soak.isValid());
    const int seconds = qEnvironmentVariableIntValue("SOLVANE_SOAK_SECONDS") > 0
        ? qEnvironmentVariableIntValue("SOLVANE_SOAK_SECONDS")
        : 60;

    soak.visitEveryTrack();
    soak.run(10 * 1000);
    soak.settlePlaying();
    const ProcessFigures warm = ProcessFigures::now();
    soak.run(seconds * 1000);
    soak.settlePlaying();
    const ProcessFigures after = ProcessFigures::now();
    qInfo().noquote() << "seed" << soak.seed() << "-" << soak.commands() << "commands,"
                      << soak.naturalEnds() << "natural ends";
    qInfo().noquote() << "after the warm-up:" << warm.toString();
    qInfo().noquote() << "at the end:       " << after.toString()
                      << (k_sanitized ? "(memory not judged under the sanitizer)" : "");

    QVERIFY2(soak.naturalEnds() > 5, "the soak needs natural ends as well as commands");
    QCOMPARE(GstPlaybackPipeline::liveCount(), 1);
    AudioPlayerController &controller = soak.controller();
    QVERIFY(controller.isPlaying());
    // Listened to only now: a recording kept in memory (96 KB a second) would count as growth.
    SinkRecorder recorder;
    QVERIFY(recorder.start());
    if (!controller.isPlaying())
        controller.togglePlayback();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.recentPeak(100) > 0.05, 10000);
    QVERIFY2(after.descriptors <= warm.descriptors + k_extraDescriptors,
             qPrintable(after.toString()));
    QVERIFY2(after.threads <= warm.threads + k_extraThreads, qPrintable(after.toString()));
    if (!k_sanitized)
        QVERIFY2(after.residentKb <= warm.residentKb + k_extraResidentKb,
                 qPrintable(after.toString()));
}

QTEST_MAIN(TestPlaybackSoak)
#include "tst_playback_soak.moc"
