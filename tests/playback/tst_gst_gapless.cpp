// The end of a track runs into the next one in the real GStreamer output, with no hole in
// what reaches the sink, wrapping from the last track to the first.

#include "audio_fixtures.h"
#include "gst_playback_rig.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QSignalSpy>
#include <QtTest>

class TestGstGapless : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tracksFollowEachOtherWithoutAHole();
    void switchingModeAfterTheNextFileWasQueuedWins();
    void positionAtASwitchIsTheNewTracks();
};

void TestGstGapless::tracksFollowEachOtherWithoutAHole()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 3), 1.5);
    QVERIFY(rig.isValid());
    SinkRecorder recorder;
    QVERIFY(recorder.start());
    AudioPlayerController &controller = *rig.controller;

    QStringList positions;
    QObject::connect(&controller, &AudioPlayerController::objectWillChange, &controller, [&] {
        QTimer::singleShot(0, &controller, [&] {
            if (positions.isEmpty() || positions.last() != controller.playlistPositionText())
                positions.append(controller.playlistPositionText());
        });
    });
    controller.selectMood(Mood::focus);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    const QList<Track> tracks = controller.playlistTracks();

    // Three ends of track: 1 -> 2 -> 3 -> 1, then a moment of the wrapped first track.
    QTRY_VERIFY_WITH_TIMEOUT(positions.size() >= 4, 15000);
    QCOMPARE(positions.mid(0, 4),
             (QStringList{"1 / 3", "2 / 3", "3 / 3", "1 / 3"}));
    QCOMPARE(controller.currentTrack(), std::optional<Track>(tracks.at(0)));
    // The clock follows the new track in the same pipeline: it starts again near zero.
    QTRY_VERIFY_WITH_TIMEOUT(controller.playbackProgress() > 0.0, 5000);
    QVERIFY2(controller.playbackProgress() < 0.6, qPrintable(QString::number(controller.playbackProgress())));
    QCOMPARE(controller.durationText(), QStringLiteral("0:02"));
    QVERIFY(controller.isPlaying());
    QTest::qWait(500);
    recorder.poll();
    QVERIFY(rig.consoleLines.isEmpty());

    const qint64 start = recorder.firstLoudSample(0, 0.05);
    QVERIFY(start >= 0);
    const qint64 end = recorder.sampleCount() - SinkRecorder::sampleRate / 10;
    // A hole is a run of near-silence of at least 1 ms; a sine crosses zero far faster.
    const QList<double> holes = recorder.holesMs(start, end, 0.01, 1.0);
    qInfo() << "holes (ms) between tracks:" << holes;
    for (double hole : holes)
        QVERIFY2(hole <= 10.0, qPrintable(QStringLiteral("a hole of %1 ms").arg(hole)));
}

void TestGstGapless::switchingModeAfterTheNextFileWasQueuedWins()
{
    // Long enough that a busy machine still switches well before the first track ends.
    GstPlaybackRig rig(makeTestLibrary({Mood::focus, Mood::tempo}, 3), 4.0);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;
    controller.selectMood(Mood::focus);
    // Half way through, playbin has already been handed the next focus file (it asks as soon
    // as it has read the whole of a short file).
    QTRY_VERIFY_WITH_TIMEOUT(controller.playbackProgress() >= 0.5, 10000);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 3"));

    controller.selectMood(Mood::tempo);
    const Track first = controller.playlistTracks().at(0);
    QCOMPARE(controller.currentTrack(), std::optional<Track>(first));
    // Well past where the focus track would have ended: the tempo track is still the one.
    QTest::qWait(2500);
    QCOMPARE(controller.currentMood(), std::optional<Mood>(Mood::tempo));
    QCOMPARE(controller.currentTrack(), std::optional<Track>(first));
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 3"));
    QVERIFY(controller.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(controller.playlistPositionText() == QStringLiteral("2 / 3"), 10000);
    QCOMPARE(controller.currentMood(), std::optional<Mood>(Mood::tempo));
}

namespace {
// Holds back every segment after the first on the streaming thread, as a busy machine may,
// so that the switch to the next file is announced while the sink still has the old one.
GstPadProbeReturn delaySegments(GstPad *, GstPadProbeInfo *info, gpointer seen)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT && ++*static_cast<int *>(seen) > 1)
        g_usleep(400 * 1000);
    return GST_PAD_PROBE_OK;
}
} // namespace

void TestGstGapless::positionAtASwitchIsTheNewTracks()
{
    GstAudioOutput::initializeBackend();
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.m4a"));
    const QString second = folder.filePath(QStringLiteral("second.m4a"));
    QVERIFY(AudioFixtures::writeTone(first, 1.5, 440));
    QVERIFY(AudioFixtures::writeTone(second, 1.5, 660));
    QString error;
    std::shared_ptr<GstPlaybackPipeline> pipeline = GstPlaybackPipeline::open(first, &error, 5000);
    QVERIFY2(pipeline, qPrintable(error));

    GstElement *sink = nullptr;
    g_object_get(pipeline->element(), "audio-sink", &sink, nullptr);
    QVERIFY(sink);
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    int segments = 1; // the first file's segment went by while it prerolled
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &delaySegments, &segments,
                      nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);

    std::optional<double> positionAtSwitch;
    QObject::connect(pipeline.get(), &GstPlaybackPipeline::trackEnded, pipeline.get(), [&] {
        if (!positionAtSwitch)
            positionAtSwitch = pipeline->position();
    });
    pipeline->setUpcomingFile(second);
    pipeline->play();
    QTRY_VERIFY_WITH_TIMEOUT(positionAtSwitch.has_value(), 10000);
    QCOMPARE(pipeline->currentFile(), second);
    QVERIFY2(*positionAtSwitch < 0.3, qPrintable(QString::number(*positionAtSwitch)));
    // Once the new track sounds, its own clock runs.
    QTRY_VERIFY_WITH_TIMEOUT(pipeline->position() > 0.2, 5000);
    QVERIFY(pipeline->position() < 1.5);
}

QTEST_MAIN(TestGstGapless)
#include "tst_gst_gapless.moc"
