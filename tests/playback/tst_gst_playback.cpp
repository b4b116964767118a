// The controller with the real GStreamer output, heard at the test session's null sink.

#include "audio_fixtures.h"
#include "gst_playback_rig.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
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
    void resumedTrackAfterAFailedModeDoesNotRunOn();
    void modeWithoutTracksLetsTheTrackEnd();
    void pauseResumeAndSwitchDoNotClick();

private:
    // isPlaying and the sink tell the same story.
    bool soundAgrees(const AudioPlayerController &controller);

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
    // The broken file is the last one, reached by previous: the file queued to follow the
    // first track is a good one, so that only the user's step meets the broken file.
    GstPlaybackRig rig(makeTestLibrary({Mood::creative}, 3), 6.0);
    QVERIFY(rig.isValid());
    const Track broken = makeTestLibrary({Mood::creative}, 3)[Mood::creative].at(2);
    QVERIFY(AudioFixtures::writeText(rig.pathFor(broken), "text"));
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::creative);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    controller.playPreviousTrack();
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playback unavailable"));
    QVERIFY(!controller.isPlaying());
    // What is heard agrees with isPlaying: the earlier track is paused, not left sounding.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(200) < k_silence, k_wait);
    // Past the pause's ramp and its bound, so that the toggle meets a settled pause.
    QTest::qWait(400);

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

bool TestGstPlayback::soundAgrees(const AudioPlayerController &controller)
{
    // Long enough for a pause or a start to reach the sink, twice over.
    QTest::qWait(600);
    const double peak = m_recorder.recentPeak(200);
    if (controller.isPlaying() ? peak > k_sound : peak < k_silence)
        return true;
    qWarning() << "isPlaying" << controller.isPlaying() << "but the sink peaks at" << peak
               << controller.statusDetail() << controller.playlistPositionText();
    return false;
}

void TestGstPlayback::resumedTrackAfterAFailedModeDoesNotRunOn()
{
    // Tempo plays; a mode whose files are not audio fails to start; the toggle resumes the
    // tempo track. At its end the next tempo file must not start by itself, and from then on
    // pause must pause what is heard.
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::tempo, Mood::focus}, 3);
    GstPlaybackRig rig(library, 1.5);
    QVERIFY(rig.isValid());
    for (const Track &track : library[Mood::focus])
        QVERIFY(AudioFixtures::writeText(rig.pathFor(track), "not audio\n"));
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::tempo);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    controller.selectMood(Mood::focus);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playback unavailable"));
    QVERIFY(soundAgrees(controller));
    controller.togglePlayback();
    QVERIFY(controller.isPlaying());
    QVERIFY(soundAgrees(controller));

    // The tempo track ends; the controller moves on in the focus list, which fails again.
    QTRY_COMPARE_WITH_TIMEOUT(controller.playlistPositionText(), QStringLiteral("2 / 3"), k_wait);
    QVERIFY(soundAgrees(controller));
    for (int i = 0; i < 3; ++i) {
        controller.togglePlayback();
        QVERIFY(soundAgrees(controller));
    }
}

void TestGstPlayback::modeWithoutTracksLetsTheTrackEnd()
{
    // A mode with no tracks leaves the track playing, but its mode's next file must not follow.
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::tempo}, 3);
    library[Mood::relaxation] = {};
    GstPlaybackRig rig(library, 2.5);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::tempo);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    QElapsedTimer sinceSwitch;
    sinceSwitch.start();
    controller.selectMood(Mood::relaxation);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Connecting relaxation atmosphere"));
    QVERIFY(m_recorder.recentPeak(100) > k_sound);
    // The 2.5 s track had begun before the switch: its end comes sooner than that, and with
    // it silence (0.6 s of it, more than a stall on a loaded machine), not the next file.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(600) < k_silence, k_wait);
    QVERIFY2(sinceSwitch.elapsed() < 3800, qPrintable(QString::number(sinceSwitch.elapsed())));
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 3"));
    // Judged once the whole track is surely out, even after a stall on a loaded machine: a
    // next file would be sounding all through this second.
    QTest::qWait(std::max<int>(1000, 4500 - int(sinceSwitch.elapsed())));
    QVERIFY(m_recorder.recentPeak(1000) < k_silence);
    // The toggle answers for what is heard: the played-out track starts again, then pauses.
    controller.togglePlayback();
    controller.togglePlayback();
    QVERIFY(soundAgrees(controller));
    controller.togglePlayback();
    QVERIFY(soundAgrees(controller));
}

namespace {
// The largest sample-to-sample step in [from, to) of the recording.
double largestStep(const SinkRecorder &recorder, qint64 from, qint64 to)
{
    const QVector<qint16> &samples = recorder.samples();
    int largest = 0;
    for (qint64 i = std::max<qint64>(1, from); i < std::min<qint64>(to, samples.size()); ++i)
        largest = std::max(largest, std::abs(int(samples[i]) - int(samples[i - 1])));
    return largest / 32768.0;
}
} // namespace

void TestGstPlayback::pauseResumeAndSwitchDoNotClick()
{
    // A steady sine's own steepest step is the most any moment may show: a cut from full level
    // to nothing (or back) is a step of up to the whole amplitude.
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::focus}, 2);
    GstPlaybackRig rig(library, 6.0);
    QVERIFY(rig.isValid());
    // The track switched to is silent, so that what the switch shows is the old one going.
    QVERIFY(AudioFixtures::writeTone(rig.pathFor(library[Mood::focus].at(1)), 6.0, 330, 0.0));
    AudioPlayerController &controller = *rig.controller;
    controller.selectMood(Mood::focus);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    QTest::qWait(500);
    m_recorder.poll();
    const qint64 steadyFrom = m_recorder.sampleCount();
    QTest::qWait(400);
    m_recorder.poll();
    const double own = largestStep(m_recorder, steadyFrom, m_recorder.sampleCount());
    QVERIFY(own > 0.001);

    const auto stepAround = [&](const std::function<void()> &act) {
        m_recorder.poll();
        const qint64 from = m_recorder.sampleCount();
        act();
        QTest::qWait(900);
        m_recorder.poll();
        return largestStep(m_recorder, from, m_recorder.sampleCount());
    };
    double pauseHeardMs = -1;
    const double pause = stepAround([&] {
        QElapsedTimer clock;
        clock.start();
        controller.togglePlayback();
        while (clock.elapsed() < 800 && pauseHeardMs < 0) {
            QTest::qWait(2);
            if (m_recorder.recentPeak(10) < k_silence)
                pauseHeardMs = clock.elapsed();
        }
    });
    // Reported, not judged: the ramp is heard once the sink's buffer has played out.
    qInfo() << "pause heard as silence after" << pauseHeardMs << "ms";
    QCOMPARE(controller.statusDetail(), QStringLiteral("Paused"));
    QVERIFY(m_recorder.recentPeak(300) < k_silence);
    const double resume = stepAround([&] { controller.togglePlayback(); });
    QVERIFY(m_recorder.recentPeak(100) > k_sound);
    const double next = stepAround([&] { controller.playNextTrack(); });
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("2 / 2"));
    QVERIFY(m_recorder.recentPeak(300) < k_silence);
    qInfo() << "steepest steps: sine" << own << "pause" << pause << "resume" << resume
            << "next" << next;
    for (double step : {pause, resume, next})
        QVERIFY2(step <= own * 1.3, qPrintable(QString::number(step / own)));
}

QTEST_MAIN(TestGstPlayback)
#include "tst_gst_playback.moc"
