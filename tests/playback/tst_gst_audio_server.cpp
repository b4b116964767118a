// The real GStreamer output against a PulseAudio server of the test's own: the stream volume
// stays the user's, and losing the server pauses playback until a server is back.

#include "gst_playback_rig.h"
#include "playback_log_capture.h"
#include "private_pulse_server.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"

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
} // namespace

class TestGstAudioServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void streamVolumeStaysTheUsers();
    void lostServerPausesAndPlayResumesInPlace();
};

void TestGstAudioServer::initTestCase()
{
    GstAudioOutput::initializeBackend();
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
    QTest::qWait(400);
    const double level = recorder.recentPeak(200);
    const double expected = k_full * 0.65 * 0.8 * 0.8 * 0.8;
    qInfo() << "level" << level << "expected" << expected;
    QVERIFY2(std::abs(level / expected - 1.0) < 0.1, qPrintable(QString::number(level)));

    // The controller's own volume changes the gain, not the stream.
    controller.setVolume(0.3);
    QTest::qWait(300);
    QCOMPARE(volumes(server), QList<int>{80});
    controller.setVolume(0.65);

    controller.playNextTrack();
    QTest::qWait(300);
    QCOMPARE(volumes(server), QList<int>{80});
    controller.selectMood(Mood::focus);
    QTest::qWait(300);
    QCOMPARE(volumes(server), QList<int>{80});
    // A natural end runs into the next track.
    QTRY_COMPARE_WITH_TIMEOUT(controller.playlistPositionText(), QStringLiteral("2 / 3"), k_wait);
    QTest::qWait(300);
    QCOMPARE(volumes(server), QList<int>{80});
    const double later = recorder.recentPeak(200);
    QVERIFY2(std::abs(later / expected - 1.0) < 0.1, qPrintable(QString::number(later)));
}

void TestGstAudioServer::lostServerPausesAndPlayResumesInPlace()
{
    // The last test's track ramps out on the event loop; until it is gone, its sink keeps
    // PulseAudio's shared connection to the server that test ran.
    QTest::qWait(500);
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
    const double stoppedAt = controller.playbackProgress();
    QTest::qWait(1000);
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
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(controller.playbackProgress() > stoppedAt, k_wait);
    // Where it stopped, not from the start.
    QVERIFY(controller.playbackProgress() >= stoppedAt - 0.05);
    QVERIFY(controller.playbackProgress() < stoppedAt + 0.2);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 2"));
}

QTEST_MAIN(TestGstAudioServer)
#include "tst_gst_audio_server.moc"
