// The controller with the real GStreamer output, heard at the null sink of a PulseAudio server
// of this test's own. What is heard is judged on the recording's own timeline (so many samples
// of the sink's time), never against the wall clock.

#include "audio_fixtures.h"
#include "gst_playback_rig.h"
#include "private_pulse_server.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <QPointer>
#include <QtTest>

namespace {
// Quieter than this is silence (about -60 dB); the tones play at roughly 0.3.
constexpr double k_silence = 0.001;
constexpr double k_sound = 0.05;
constexpr int k_wait = 10000;
// How much of the sink's time a pause or a start may take to be heard, and how long what it
// settled to must then last. Heard in about 0.2 s; the rest allows for a loaded machine.
constexpr double k_settleMs = 1000;
constexpr double k_holdMs = 500;
// A tone none of the rig's modes plays.
constexpr int k_otherTone = 880;
} // namespace

class TestGstPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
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
    // Every stream at the server is corked: the sink has gone to PAUSED, its clock stands.
    bool streamsCorked() const;

private:
    // The server first: the recorder listens to it, and goes before it.
    PrivatePulseServer m_server;
    SinkRecorder m_recorder;
};

void TestGstPlayback::initTestCase()
{
    GstAudioOutput::initializeBackend();
    QVERIFY2(m_server.start(), "no PulseAudio server of our own");
    QVERIFY2(m_recorder.start(), "parec could not record nullsink.monitor");
}

void TestGstPlayback::cleanup()
{
    // What a function played has faded out and gone, and been heard to go, before the next
    // one starts.
    QTRY_COMPARE_WITH_TIMEOUT(GstPlaybackPipeline::liveCount(), 0, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(200) < k_silence, k_wait);
}

bool TestGstPlayback::streamsCorked() const
{
    const QList<PrivatePulseServer::SinkInput> inputs = m_server.sinkInputs();
    return !inputs.isEmpty()
        && std::all_of(inputs.begin(), inputs.end(), [](const auto &input) { return input.corked; });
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
    // Settled once the sink has corked its stream; from then on its clock stands.
    QTRY_VERIFY_WITH_TIMEOUT(streamsCorked(), k_wait);
    controller.refreshProgress();
    const QString pausedAt = controller.elapsedTimeText();
    const double progress = controller.playbackProgress();
    // A second of the sink's time goes by and the clock's timer fires; nothing may move.
    QSignalSpy ticks(controller.progressTimer(), &QTimer::timeout);
    const qint64 pausedFrom = m_recorder.mark();
    QVERIFY(m_recorder.waitForSamples(pausedFrom + SinkRecorder::samplesIn(1000)));
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, k_wait);
    QCOMPARE(controller.elapsedTimeText(), pausedAt);
    QCOMPARE(controller.playbackProgress(), progress);
    controller.refreshProgress();
    QCOMPARE(controller.playbackProgress(), progress);
    QVERIFY(m_recorder.peak(pausedFrom, m_recorder.sampleCount()) < k_silence);

    controller.togglePlayback();
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    // Read as soon as it sounds again: where it stopped, not from the start.
    controller.refreshProgress();
    const double resumedAt = controller.playbackProgress();
    QVERIFY2(resumedAt >= progress - 0.01 && resumedAt < progress + 0.2,
             qPrintable(QStringLiteral("paused at %1, resumed at %2").arg(progress).arg(resumedAt)));
    QTRY_VERIFY_WITH_TIMEOUT((controller.refreshProgress(), controller.playbackProgress() > progress),
                             k_wait);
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
    // A gain taken by its size would be heard well within a second of the sink's time.
    const qint64 from = m_recorder.mark();
    QVERIFY(m_recorder.waitForSamples(from + SinkRecorder::samplesIn(1000)));
    QVERIFY(m_recorder.peak(from, m_recorder.sampleCount()) < k_silence);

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
    // Returns, found out from the file or at the open's bound (a truncated file may neither
    // open nor fail; openGivesUpAtItsBound covers the bound). The time is reported, not judged.
    controller.selectMood(Mood::focus);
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
    // The toggle meets a settled pause: the sink has corked its stream.
    QTRY_VERIFY_WITH_TIMEOUT(streamsCorked(), k_wait);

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
    // Within k_settleMs of the sink's time from now, playing is heard; not playing is silence
    // that lasts k_holdMs (a track running on would sound on through it).
    const bool playing = controller.isPlaying();
    const qint64 from = m_recorder.mark();
    const qint64 settle = SinkRecorder::samplesIn(k_settleMs);
    qint64 at = -1;
    const auto found = [&] {
        m_recorder.poll();
        at = playing ? m_recorder.firstLoudSample(from, k_sound)
                     : m_recorder.firstQuietRun(from, k_silence, k_holdMs);
        return at >= 0 || m_recorder.sampleCount() >= from + settle + SinkRecorder::samplesIn(k_holdMs);
    };
    if (!QTest::qWaitFor(found, 20000)) {
        qWarning() << "the recording stopped growing";
        return false;
    }
    if (at >= 0 && at - from <= settle)
        return true;
    qWarning() << "isPlaying" << controller.isPlaying() << "but the sink did not follow within"
               << k_settleMs << "ms: it peaks at" << m_recorder.recentPeak(200)
               << controller.statusDetail() << controller.playlistPositionText();
    return false;
}

void TestGstPlayback::resumedTrackAfterAFailedModeDoesNotRunOn()
{
    // Tempo plays; a mode whose files are not audio fails to start; the toggle resumes the
    // tempo track. At its end the next tempo file must not start by itself, and from then on
    // pause must pause what is heard.
    // 3 s, so that a run-on into the next file sounds well past the time a pause has to settle.
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::tempo, Mood::focus}, 3);
    GstPlaybackRig rig(library, 3.0);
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
    constexpr double trackMs = 2500;
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::tempo}, 3);
    library[Mood::relaxation] = {};
    GstPlaybackRig rig(library, trackMs / 1000);
    QVERIFY(rig.isValid());
    // The file that must not follow plays a tone of its own, so that it is recognised if heard.
    QVERIFY(AudioFixtures::writeTone(rig.pathFor(library[Mood::tempo].at(1)), trackMs / 1000,
                                     k_otherTone));
    AudioPlayerController &controller = *rig.controller;

    controller.selectMood(Mood::tempo);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.recentPeak(100) > k_sound, k_wait);
    // A good part of the track is played by its own clock before the switch.
    QTRY_VERIFY_WITH_TIMEOUT((controller.refreshProgress(), controller.playbackProgress() > 0.3),
                             k_wait);
    const qint64 switchedAt = m_recorder.mark();
    controller.selectMood(Mood::relaxation);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Connecting relaxation atmosphere"));
    QVERIFY(m_recorder.recentPeak(100) > k_sound);
    // The track ends, and with it the sound: a second of silence follows, not the next file.
    qint64 silentFrom = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        (m_recorder.poll(), (silentFrom = m_recorder.firstQuietRun(switchedAt, k_silence, 1000)) >= 0),
        20000);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 3"));
    // What sounded after the switch is the rest of the track, less than the whole of it (a
    // restart or the next file would add a whole track's worth), and never the next file's tone.
    const double rest = m_recorder.soundingMs(switchedAt, silentFrom, k_sound);
    qInfo() << "sounded for" << rest << "ms of the sink's time after the switch";
    QVERIFY2(rest < trackMs * 0.85, qPrintable(QString::number(rest)));
    for (qint64 at = switchedAt; at + SinkRecorder::samplesIn(50) <= m_recorder.sampleCount();
         at += SinkRecorder::samplesIn(50)) {
        const double hz = m_recorder.frequencyHz(at, at + SinkRecorder::samplesIn(50), k_sound);
        QVERIFY2(std::abs(hz - k_otherTone) > 0.05 * k_otherTone,
                 qPrintable(QStringLiteral("the next file's tone at %1 ms after the switch")
                                .arg(SinkRecorder::msIn(at - switchedAt))));
    }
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
    const qint64 began = m_recorder.mark();
    controller.selectMood(Mood::focus);
    qint64 sounding = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        (m_recorder.poll(), (sounding = m_recorder.firstLoudSample(began, k_sound)) >= 0), k_wait);
    // 0.4 s of steady sine, half a second of the sink's time in.
    const qint64 steadyFrom = sounding + SinkRecorder::samplesIn(500);
    QVERIFY(m_recorder.waitForSamples(steadyFrom + SinkRecorder::samplesIn(400)));
    const double own = largestStep(m_recorder, steadyFrom, steadyFrom + SinkRecorder::samplesIn(400));
    QVERIFY2(own > 0.001, qPrintable(m_recorder.profile(began - SinkRecorder::samplesIn(200),
                                                        m_recorder.sampleCount(), k_silence, k_sound)));

    // The steepest step in the 0.9 s of the sink's time from the command on.
    qint64 from = 0;
    const qint64 span = SinkRecorder::samplesIn(900);
    const auto stepAround = [&](const std::function<void()> &act) {
        from = m_recorder.mark();
        act();
        return m_recorder.waitForSamples(from + span) ? largestStep(m_recorder, from, from + span)
                                                      : 1.0;
    };
    // The loudest of the last 300 ms of that span, by which time the command has been heard.
    const auto settledPeak = [&] {
        return m_recorder.peak(from + span - SinkRecorder::samplesIn(300), from + span);
    };
    const double pause = stepAround([&] { controller.togglePlayback(); });
    // Reported, not judged: the ramp is heard once the sink's buffer has played out.
    qInfo() << "pause heard as silence after"
            << SinkRecorder::msIn(m_recorder.firstQuietRun(from, k_silence, 10) - from)
            << "ms of the sink's time";
    QCOMPARE(controller.statusDetail(), QStringLiteral("Paused"));
    QVERIFY(settledPeak() < k_silence);
    const double resume = stepAround([&] { controller.togglePlayback(); });
    QVERIFY(settledPeak() > k_sound);
    const double next = stepAround([&] { controller.playNextTrack(); });
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("2 / 2"));
    QVERIFY(settledPeak() < k_silence);
    qInfo() << "steepest steps: sine" << own << "pause" << pause << "resume" << resume
            << "next" << next;
    for (double step : {pause, resume, next})
        QVERIFY2(step <= own * 1.3,
                 qPrintable(QString::number(step / own) + QLatin1Char(' ')
                            + m_recorder.profile(sounding, m_recorder.sampleCount(), k_silence, k_sound)));
}

QTEST_MAIN(TestGstPlayback)
#include "tst_gst_playback.moc"
