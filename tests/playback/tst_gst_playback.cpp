// The controller with the real GStreamer output, heard at the test session's null sink.

#include "audio_fixtures.h"
#include "gst_playback_rig.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QtTest>

namespace {
// Quieter than this is silence (about -60 dB); the tones play at roughly 0.3.
constexpr double k_silence = 0.001;
constexpr double k_sound = 0.05;
constexpr int k_wait = 10000;
} // namespace

class TestGstPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void soundPausesAndResumesInPlace();
    void volumeZeroSilencesAndOneRestores();
    void failedStartsReportWithoutBlocking_data();
    void failedStartsReportWithoutBlocking();
    void openGivesUpAtItsBound();
    void pictureStreamsAreNotDecoded();
    void failedStartPausesTheEarlierTrack();
    void endOfTrackWithoutSuccessorFileAdvances();
    void threeStartsLeaveOneClock();
    void missingFirstFileLeavesRemoteCommandsUnconfigured();

private:
    SinkRecorder m_recorder;
};

void TestGstPlayback::initTestCase()
{
    GstAudioOutput::initializeBackend();
    QVERIFY2(m_recorder.start(), "parec could not record nullsink.monitor");
}

void TestGstPlayback::soundPausesAndResumesInPlace()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 2), 4.0);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::focus);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    QCOMPARE(controller.durationText(), QStringLiteral("0:04"));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(controller.playbackProgress() > 0.2, k_wait);

    controller.togglePlayback();
    QCOMPARE(controller.statusDetail(), QStringLiteral("Paused"));
    QVERIFY(!controller.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(200) < k_silence, k_wait);
    QTest::qWait(600); // let one refresh see the settled position
    const QString pausedAt = controller.elapsedTimeText();
    const double progress = controller.playbackProgress();
    QTest::qWait(1200); // the clock keeps firing while paused; nothing may move
    QCOMPARE(controller.elapsedTimeText(), pausedAt);
    QCOMPARE(controller.playbackProgress(), progress);
    QVERIFY(m_recorder.recentPeak(1000) < k_silence);

    controller.togglePlayback();
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(controller.playbackProgress() > progress, k_wait);
    // Resumed where it stopped, not from the start.
    QVERIFY(controller.playbackProgress() < progress + 0.2);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 2"));
}

void TestGstPlayback::volumeZeroSilencesAndOneRestores()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::tempo}, 1), 8.0);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;
    controller.selectMood(Mood::tempo);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);

    controller.setVolume(0.0);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(200) < k_silence, k_wait);
    // GStreamer takes no negative volume; it is silence, and the controller keeps the value.
    controller.setVolume(-0.5);
    QCOMPARE(controller.volume(), -0.5);
    QTest::qWait(300);
    QVERIFY(m_recorder.recentPeak(200) < k_silence);

    controller.setVolume(1.0);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > 0.3, k_wait);
    QVERIFY(controller.isPlaying());
}

void TestGstPlayback::failedStartsReportWithoutBlocking_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("consolePrefix");

    const QString unavailable = QStringLiteral("Playback unavailable");
    const QString failed = QStringLiteral("Audio playback failed: ");
    QTest::newRow("missing file") << "missing" << "Missing bundled track"
                                  << "Missing bundled track Focus 1";
    QTest::newRow("text named .m4a") << "text" << unavailable << failed;
    QTest::newRow("truncated mp4") << "truncated" << unavailable << failed;
    QTest::newRow("no audio stream") << "video" << unavailable
                                     << failed + "No playable audio stream in the file";
}

void TestGstPlayback::failedStartsReportWithoutBlocking()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(QString, consolePrefix);

    std::map<Mood, QList<Track>> library{{Mood::focus, {makeTestTrack(Mood::focus, 1, "Focus 1")}}};
    GstPlaybackRig rig(library, 2.0);
    QVERIFY(rig.isValid());
    const QString path = rig.pathFor(library[Mood::focus].first());
    if (kind == "missing")
        QVERIFY(QFile::remove(path));
    else if (kind == "text")
        QVERIFY(AudioFixtures::writeText(path, "not audio at all\n"));
    else if (kind == "truncated")
        QVERIFY(AudioFixtures::writeTruncatedCopy(path, path, QFileInfo(path).size() / 3));
    else
        QVERIFY(AudioFixtures::writeVideoOnly(path));

    AudioPlayerController &controller = *rig.controller;
    QElapsedTimer clock;
    clock.start();
    controller.selectMood(Mood::focus);
    // Opening is bounded at about two seconds; allow for a slow machine, not for a hang.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!controller.isPlaying());
    QCOMPARE(controller.statusDetail(), status);
    QCOMPARE(controller.currentTrack(), std::optional<Track>(library[Mood::focus].first()));
    QCOMPARE(rig.consoleLines.size(), 1);
    qInfo() << rig.consoleLines.first() << clock.elapsed() << "ms";
    QVERIFY2(rig.consoleLines.first().startsWith(consolePrefix), qPrintable(rig.consoleLines.first()));
    // GStreamer's own words follow the prefix.
    QVERIFY(rig.consoleLines.first().size() > QStringLiteral("Audio playback failed: ").size()
            || kind == "missing");
    QCOMPARE(controller.elapsedTimeText(), QStringLiteral("0:00"));
    QVERIFY(controller.progressTimer() == nullptr);
}

void TestGstPlayback::openGivesUpAtItsBound()
{
    // A file that has not prerolled when the bound runs out is an open failure, not a wait.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.m4a"));
    QVERIFY(AudioFixtures::writeTone(path, 1.0));
    QString error;
    QVERIFY(GstPlaybackPipeline::open(path, &error, 0) == nullptr);
    QVERIFY2(error.startsWith(QStringLiteral("Timed out")), qPrintable(error));
    error.clear();
    QVERIFY(GstPlaybackPipeline::open(path, &error, 5000) != nullptr);
    QVERIFY(error.isEmpty());
}

void TestGstPlayback::pictureStreamsAreNotDecoded()
{
    // The sound of a file that also carries pictures plays; the pictures get no decoder.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("with-video.m4a"));
    QVERIFY(AudioFixtures::writeToneWithVideo(path, 3.0));
    QString error;
    std::shared_ptr<GstPlaybackPipeline> pipeline = GstPlaybackPipeline::open(path, &error);
    QVERIFY2(pipeline, qPrintable(error));

    QStringList decoders;
    GstIterator *elements = gst_bin_iterate_recurse(GST_BIN(pipeline->element()));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        if (GstElementFactory *factory = gst_element_get_factory(element)) {
            const QString klass = QString::fromUtf8(
                gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS));
            if (klass.startsWith(QStringLiteral("Codec/Decoder")))
                decoders << klass;
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    QCOMPARE(decoders, QStringList{QStringLiteral("Codec/Decoder/Audio")});

    pipeline->setVolume(1.0);
    pipeline->play();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
}

void TestGstPlayback::failedStartPausesTheEarlierTrack()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::creative}, 2), 6.0);
    QVERIFY(rig.isValid());
    const Track broken = makeTestLibrary({Mood::creative}, 2)[Mood::creative].at(1);
    QVERIFY(AudioFixtures::writeText(rig.pathFor(broken), "text"));
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::creative);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    controller.playNextTrack();
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playback unavailable"));
    QVERIFY(!controller.isPlaying());
    // What is heard agrees with isPlaying: the earlier track is paused, not left sounding.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(200) < k_silence, k_wait);

    // It was kept: the toggle resumes it.
    controller.togglePlayback();
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
}

void TestGstPlayback::endOfTrackWithoutSuccessorFileAdvances()
{
    // The second file is missing, so nothing is queued and the first track runs to its end.
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::relaxation}, 3);
    GstPlaybackRig rig(library, 1.0);
    QVERIFY(rig.isValid());
    QVERIFY(QFile::remove(rig.pathFor(library[Mood::relaxation].at(1))));
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::relaxation);
    QVERIFY(controller.isPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(controller.playlistPositionText(), QStringLiteral("2 / 3"), k_wait);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Missing bundled track"));
    QVERIFY(!controller.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(200) < k_silence, k_wait);

    controller.playNextTrack();
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("3 / 3"));
    QVERIFY(controller.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
}

void TestGstPlayback::threeStartsLeaveOneClock()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 3), 3.0);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;

    QList<QPointer<QTimer>> clocks;
    controller.selectMood(Mood::focus);
    clocks.append(const_cast<QTimer *>(controller.progressTimer()));
    controller.playNextTrack();
    clocks.append(const_cast<QTimer *>(controller.progressTimer()));
    controller.playNextTrack();
    clocks.append(const_cast<QTimer *>(controller.progressTimer()));

    QVERIFY(clocks[0].isNull());
    QVERIFY(clocks[1].isNull());
    QVERIFY(!clocks[2].isNull());
    QVERIFY(clocks[2]->isActive());
    QCOMPARE(clocks[2]->interval(), 500);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("3 / 3"));
    QTRY_VERIFY_WITH_TIMEOUT(controller.elapsedTimeText() == QStringLiteral("0:01"), k_wait);
}

void TestGstPlayback::missingFirstFileLeavesRemoteCommandsUnconfigured()
{
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::tempo}, 2);
    GstPlaybackRig rig(library, 2.0);
    QVERIFY(rig.isValid());
    QVERIFY(QFile::remove(rig.pathFor(library[Mood::tempo].at(0))));
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::tempo);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Missing bundled track"));
    QCOMPARE(rig.remoteCommands->registrations, 0);

    controller.playNextTrack();
    QVERIFY(controller.isPlaying());
    QCOMPARE(rig.remoteCommands->registrations, 1);
}

QTEST_MAIN(TestGstPlayback)
#include "tst_gst_playback.moc"
