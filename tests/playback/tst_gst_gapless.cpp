// The end of a track runs into the next one in the real GStreamer output, with no hole in
// what reaches the sink, wrapping from the last track to the first.

#include "gst_playback_rig.h"
#include "sink_recorder.h"

#include <QSignalSpy>
#include <QtTest>

class TestGstGapless : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tracksFollowEachOtherWithoutAHole();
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

QTEST_MAIN(TestGstGapless)
#include "tst_gst_gapless.moc"
