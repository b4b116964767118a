// The real GStreamer output against a PulseAudio server of the test's own: the stream volume
// stays the user's, and losing the server pauses playback until a server is back.

#include "gst_playback_rig.h"
#include "playback_log_capture.h"
#include "private_pulse_server.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
constexpr double k_sound = 0.05;
constexpr int k_wait = 10000;
// The fixture tones' amplitude.
constexpr double k_full = 0.5;

QList<int> volumes(const PrivatePulseServer &server)
{
    QList<int> result;
    for (const auto &[index, percent] : server.sinkInputVolumes())
        result.append(percent);
    return result;
}

// What is heard is within 10 % of `expected`.
bool heardAt(SinkRecorder &recorder, double expected)
{
    return std::abs(recorder.recentPeak(200) / expected - 1.0) < 0.1;
}
} // namespace

class TestGstAudioServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void streamVolumeStaysTheUsers();
    void lostServerPausesAndPlayResumesInPlace();
};

void TestGstAudioServer::initTestCase()
{
    GstAudioOutput::initializeBackend();
}

void TestGstAudioServer::cleanup()
{
    // Each function has a server of its own. PulseAudio's connection is shared by every sink
    // of the process that names no server, for as long as one of them holds it: what a function
    // played must be gone before the next one's sinks connect, or they would reach its server.
    QTRY_COMPARE_WITH_TIMEOUT(GstPlaybackPipeline::liveCount(), 0, k_wait);
}

void TestGstAudioServer::streamVolumeStaysTheUsers()
{
    PrivatePulseServer server;
    QVERIFY(server.start());
    SinkRecorder recorder;
    QVERIFY(recorder.start());
    GstPlaybackRig rig(makeTestLibrary({Mood::tempo, Mood::focus}, 3), 1.5);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::tempo);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.recentPeak(100) > k_sound, k_wait);
    // Solvane does not touch the stream's volume: a new stream is at the server's 100 %.
    QCOMPARE(volumes(server), QList<int>{100});

    // The user turns Solvane down to 80 % in the mixer (linear gain 0.8³).
    const int input = server.sinkInputVolumes().first().first;
    QVERIFY(!server.pactl({"set-sink-input-volume", QString::number(input), "80%"}).isEmpty());
    const double expected = k_full * 0.65 * 0.8 * 0.8 * 0.8;
    QTRY_VERIFY2_WITH_TIMEOUT(heardAt(recorder, expected),
                              qPrintable(QStringLiteral("level %1, expected %2")
                                             .arg(recorder.recentPeak(200)).arg(expected)),
                              k_wait);

    // The controller's own volume changes the gain, not the stream: once the new gain is
    // heard, a stream volume set with it would have reached the server too.
    controller.setVolume(0.3);
    QTRY_VERIFY_WITH_TIMEOUT(heardAt(recorder, expected * 0.3 / 0.65), k_wait);
    QCOMPARE(volumes(server), QList<int>{80});
    controller.setVolume(0.65);
    QTRY_VERIFY_WITH_TIMEOUT(heardAt(recorder, expected), k_wait);

    // A new track is a new stream, which the server gives the user's volume; Solvane keeps it.
    // Judged once the old track's stream has gone and the new one is heard.
    const auto newStreamSettled = [&] {
        return GstPlaybackPipeline::liveCount() == 1 && server.sinkInputVolumes().size() == 1
            && heardAt(recorder, expected);
    };
    controller.playNextTrack();
    QTRY_VERIFY_WITH_TIMEOUT(newStreamSettled(), k_wait);
    QCOMPARE(volumes(server), QList<int>{80});
    controller.selectMood(Mood::focus);
    QTRY_VERIFY_WITH_TIMEOUT(newStreamSettled(), k_wait);
    QCOMPARE(volumes(server), QList<int>{80});
    // A natural end runs into the next track, in the same stream.
    QTRY_COMPARE_WITH_TIMEOUT(controller.playlistPositionText(), QStringLiteral("2 / 3"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(newStreamSettled(), k_wait);
    QCOMPARE(volumes(server), QList<int>{80});
}

void TestGstAudioServer::lostServerPausesAndPlayResumesInPlace()
{
    PrivatePulseServer server;
    QVERIFY(server.start());
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 2), 8.0);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;
    controller.selectMood(Mood::focus);
    QVERIFY2(controller.isPlaying(), qPrintable(rig.consoleLines.join(QLatin1Char('\n'))));
    QTRY_VERIFY_WITH_TIMEOUT(controller.playbackProgress() > 0.2, k_wait);

    PlaybackLogCapture playbackLog;
    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(controller.statusDetail(), QStringLiteral("Paused"), k_wait);
    QVERIFY(!controller.isPlaying());
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 2"));
    controller.refreshProgress();
    const double stoppedAt = controller.playbackProgress();
    // The lost output stopped the pipeline, whose threads have ended with it: whatever else they
    // posted is queued now. Handled, it adds no second line.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(playbackLog.lines().size(), 1);
    qInfo() << playbackLog.lines();

    // Still no server: play stays paused.
    controller.togglePlayback();
    QVERIFY(!controller.isPlaying());
    QCOMPARE(controller.statusDetail(), QStringLiteral("Paused"));

    QVERIFY(server.start());
    SinkRecorder recorder;
    QVERIFY(recorder.start());
    QElapsedTimer clock;
    clock.start();
    controller.togglePlayback();
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.recentPeak(50) > k_sound, k_wait);
    qInfo() << "sound again after" << clock.elapsed() << "ms";
    // Read as soon as it sounds again: where it stopped, not from the start.
    controller.refreshProgress();
    const double resumedAt = controller.playbackProgress();
    QVERIFY2(resumedAt >= stoppedAt - 0.05 && resumedAt < stoppedAt + 0.2,
             qPrintable(QStringLiteral("stopped at %1, resumed at %2").arg(stoppedAt).arg(resumedAt)));
    QTRY_VERIFY_WITH_TIMEOUT((controller.refreshProgress(), controller.playbackProgress() > stoppedAt),
                             k_wait);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 2"));
}

QTEST_MAIN(TestGstAudioServer)
#include "tst_gst_audio_server.moc"
