#include "playback_fakes.h"

#include "playback/audio_player_controller.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestAudioPlayerController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void idleState();
    void selectStartsFirstTrack();
    void stepsWrapAround();
    void endOfTrackAdvancesAndWraps();
    void staleEndOfTrackIsIgnored();
    void failedStartDropsQueuedEnds();
    void reselectRestartsSameOrder();
    void switchingModeReplacesPlayer();
    void pauseAndResume();
    void missingFile_data();
    void missingFile();
    void openFailureKeepsEarlierPlayerPaused();
    void modeWithoutTracks();
    void oneClockAfterThreeStarts();
    void clockKeepsFiringWhilePaused();
    void refreshProgressClamps_data();
    void refreshProgressClamps();
    void signalFiresBeforeStoreAndOnEqualValues();
    void volumeReachesCurrentAndNextPlayer();
    void nowPlayingRecord();
    void remoteCommandsRegisteredOnceAndPosted();
    void upcomingFileIsNextPosition();
};

void TestAudioPlayerController::idleState()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    QCOMPARE(c.statusDetail(), "Ready");
    QCOMPARE(c.playlistPositionText(), "1 / 3");
    QCOMPARE(c.elapsedTimeText(), "0:00");
    QCOMPARE(c.durationText(), "0:00");
    QCOMPARE(c.playbackProgress(), 0.0);
    QVERIFY(!c.currentMood());
    QVERIFY(!c.currentTrack());
    QCOMPARE(c.volume(), 0.65);
    QSignalSpy spy(&c, &AudioPlayerController::objectWillChange);
    c.togglePlayback();
    c.playNextTrack();
    c.playPreviousTrack();
    QCOMPARE(spy.count(), 0);
    QVERIFY(rig.output->openedPaths.isEmpty());
    QCOMPARE(rig.remoteCommands->registrations, 0);
}

void TestAudioPlayerController::selectStartsFirstTrack()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    QCOMPARE(c.currentMood(), std::optional<Mood>(Mood::focus));
    QCOMPARE(c.playlistPositionText(), "1 / 16");
    QCOMPARE(c.statusDetail(), "Playing");
    QVERIFY(c.isPlaying());
    QCOMPARE(c.currentTrack()->resourceName(), std::optional<QString>("focus-1"));
    QCOMPARE(c.playlistTracks().size(), 16);
    QCOMPARE(c.playlistEntries(), c.playlistTracks());
    QCOMPARE(c.currentVisualIndex(), 0);
    FakePlayer *player = rig.output->lastPlayer();
    QVERIFY(player && player->isPlaying());
    QCOMPARE(player->prepareCount, 1);
    QCOMPARE(player->path(), rig.pathFor(*c.currentTrack()));
}

void TestAudioPlayerController::stepsWrapAround()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::tempo);
    c.playPreviousTrack();
    QCOMPARE(c.playlistPositionText(), "16 / 16");
    QCOMPARE(c.currentTrack()->resourceName(), std::optional<QString>("tempo-16"));
    QCOMPARE(c.currentVisualIndex(), 15);
    c.playNextTrack();
    QCOMPARE(c.playlistPositionText(), "1 / 16");
    c.playNextTrack();
    QCOMPARE(c.playlistPositionText(), "2 / 16");
    QCOMPARE(c.currentTrack()->resourceName(), std::optional<QString>("tempo-2"));
}

void TestAudioPlayerController::endOfTrackAdvancesAndWraps()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::relaxation);
    c.playPreviousTrack();
    QCOMPARE(c.playlistPositionText(), "16 / 16");
    rig.output->lastPlayer()->finish();
    // The end of a track is handled later, on the event loop.
    QCOMPARE(c.playlistPositionText(), "16 / 16");
    QTRY_COMPARE(c.playlistPositionText(), QString("1 / 16"));
    QCOMPARE(c.currentTrack()->resourceName(), std::optional<QString>("relaxation-1"));
    QVERIFY(c.isPlaying());
}

void TestAudioPlayerController::staleEndOfTrackIsIgnored()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    FakePlayer *first = rig.output->lastPlayer();
    first->finish();          // queued ...
    c.selectMood(Mood::tempo); // ... but the user picked another mode first
    QVERIFY(runPostedWork());
    QCOMPARE(c.playlistPositionText(), "1 / 16");
    QCOMPARE(c.currentTrack()->mood(), Mood::tempo);
}

void TestAudioPlayerController::failedStartDropsQueuedEnds()
{
    // Ends of track queued before a failed start do not advance past the failed track; the
    // player still held reports its own later end as usual.
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    FakePlayer *first = rig.output->lastPlayer();
    rig.output->failures.insert(rig.pathFor(c.playlistTracks().at(1)), QStringLiteral("bad"));
    first->finish();
    first->finish(); // a failing stream may report more than once
    QTRY_COMPARE(c.playlistPositionText(), QString("2 / 16"));
    QVERIFY(runPostedWork()); // the second report too
    QCOMPARE(c.playlistPositionText(), QString("2 / 16"));
    QCOMPARE(rig.consoleLines.size(), 1);

    c.togglePlayback();
    first->finish();
    QTRY_COMPARE(c.playlistPositionText(), QString("3 / 16"));
    QVERIFY(c.isPlaying());
}

void TestAudioPlayerController::reselectRestartsSameOrder()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::creative);
    const Track first = *c.currentTrack();
    c.playNextTrack();
    c.playNextTrack();
    c.selectMood(Mood::creative);
    QCOMPARE(c.playlistPositionText(), "1 / 16");
    QCOMPARE(*c.currentTrack(), first);
}

void TestAudioPlayerController::switchingModeReplacesPlayer()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    QPointer<FakePlayer> old = rig.output->lastPlayer();
    c.selectMood(Mood::tempo);
    QVERIFY(old.isNull()); // released, so its sound ends
    QCOMPARE(c.currentMood(), std::optional<Mood>(Mood::tempo));
    QCOMPARE(c.playlistTracks().first().mood(), Mood::tempo);
    QCOMPARE(rig.output->players.size(), 2);
}

void TestAudioPlayerController::pauseAndResume()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    FakePlayer *player = rig.output->lastPlayer();
    player->fakeCurrentTime = 42;
    const Track track = *c.currentTrack();
    c.togglePlayback();
    QCOMPARE(c.statusDetail(), "Paused");
    QVERIFY(!c.isPlaying());
    QVERIFY(!player->isPlaying());
    c.togglePlayback();
    QCOMPARE(c.statusDetail(), "Playing");
    QVERIFY(c.isPlaying());
    QCOMPARE(rig.output->lastPlayer(), player); // same player: resumes, no restart
    QCOMPARE(*c.currentTrack(), track);
    QCOMPARE(player->fakeCurrentTime, 42.0);
}

void TestAudioPlayerController::missingFile_data()
{
    QTest::addColumn<bool>("noResourceName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::newRow("absent file") << false << "Plain" << "Missing bundled track Plain";
    QTest::newRow("no resource name") << true << "Say \"hi\"" << "Missing bundled track Say \"hi\"";
}

void TestAudioPlayerController::missingFile()
{
    QFETCH(bool, noResourceName);
    QFETCH(QString, title);
    QFETCH(QString, line);
    Track track = noResourceName
        ? Track(QUuid::createUuid(), Mood::focus, title, "d", std::nullopt, QString("m4a"),
                TrackAvailability::included())
        : makeTestTrack(Mood::focus, 1, title);
    FakePlaybackRig rig({{Mood::focus, {track}}});
    rig.removeFile(track);
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    QCOMPARE(c.statusDetail(), "Missing bundled track");
    QVERIFY(!c.isPlaying());
    QCOMPARE(*c.currentTrack(), track);
    QCOMPARE(c.playlistPositionText(), "1 / 1");
    QCOMPARE(rig.consoleLines, QStringList{line});
    QVERIFY(rig.output->openedPaths.isEmpty());
    // Nothing was found, so the media commands are not set up yet.
    QCOMPARE(rig.remoteCommands->registrations, 0);
    QVERIFY(rig.nowPlaying->records.isEmpty());
    QVERIFY(c.progressTimer() == nullptr);
}

void TestAudioPlayerController::openFailureKeepsEarlierPlayerPaused()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    FakePlayer *earlier = rig.output->lastPlayer();
    const Track second = c.playlistTracks().at(1);
    rig.output->failures.insert(rig.pathFor(second), "Could not demultiplex stream.");
    const int records = rig.nowPlaying->records.size();
    const QTimer *clock = c.progressTimer();
    c.playNextTrack();
    QCOMPARE(c.statusDetail(), "Playback unavailable");
    QVERIFY(!c.isPlaying());
    QCOMPARE(*c.currentTrack(), second);
    QCOMPARE(c.playlistPositionText(), "2 / 16");
    QCOMPARE(rig.consoleLines, QStringList{"Audio playback failed: Could not demultiplex stream."});
    // The earlier player is held, paused, and the clock and record are left as they were.
    QCOMPARE(rig.output->lastPlayer(), earlier);
    QVERIFY(!earlier->isPlaying());
    QCOMPARE(c.progressTimer(), clock);
    QCOMPARE(rig.nowPlaying->records.size(), records);
    // Toggling acts on the player still held.
    c.togglePlayback();
    QVERIFY(earlier->isPlaying());
    QCOMPARE(c.statusDetail(), "Playing");
}

void TestAudioPlayerController::modeWithoutTracks()
{
    FakePlaybackRig rig(makeTestLibrary({Mood::focus}, 16));
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    const Track playing = *c.currentTrack();
    c.selectMood(Mood::tempo);
    QCOMPARE(c.currentMood(), std::optional<Mood>(Mood::tempo));
    QCOMPARE(c.statusDetail(), "Connecting tempo atmosphere");
    QVERIFY(c.playlistTracks().isEmpty());
    QCOMPARE(*c.currentTrack(), playing);
    QVERIFY(c.isPlaying());
    QVERIFY(rig.output->lastPlayer()->isPlaying());
    c.playNextTrack(); // nothing to step through
    QCOMPARE(*c.currentTrack(), playing);
}

void TestAudioPlayerController::oneClockAfterThreeStarts()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    c.playNextTrack();
    c.playNextTrack();
    const QList<QTimer *> timers = c.findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first(), c.progressTimer());
    QVERIFY(c.progressTimer()->isActive());
    QCOMPARE(c.progressTimer()->interval(), 500);
}

void TestAudioPlayerController::clockKeepsFiringWhilePaused()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    FakePlayer *player = rig.output->lastPlayer();
    player->fakeCurrentTime = 30;
    // The real clock's ticks: the deadline only limits a hang on a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(c.elapsedTimeText(), QString("0:30"), 20000);
    c.togglePlayback();
    QVERIFY(c.progressTimer()->isActive());
    const int records = rig.nowPlaying->records.size();
    // Two more ticks while paused.
    QTRY_VERIFY_WITH_TIMEOUT(rig.nowPlaying->records.size() >= records + 2, 20000);
    QCOMPARE(c.elapsedTimeText(), "0:30");
    QCOMPARE(c.playbackProgress(), 0.25);
    QCOMPARE(rig.nowPlaying->records.last()->playbackRate, 0.0);
}

void TestAudioPlayerController::refreshProgressClamps_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("total");
    QTest::newRow("middle") << 200.0 << 50.0 << 0.25 << "0:50" << "3:20";
    QTest::newRow("zero duration") << 0.0 << 10.0 << 0.0 << "0:00" << "0:00";
    QTest::newRow("past the end") << 90.0 << 95.0 << 1.0 << "1:30" << "1:30";
    QTest::newRow("negative time") << 90.0 << -3.0 << 0.0 << "0:00" << "1:30";
    QTest::newRow("nan duration") << qQNaN() << 5.0 << 0.0 << "0:05" << "0:00";
}

void TestAudioPlayerController::refreshProgressClamps()
{
    QFETCH(double, duration);
    QFETCH(double, position);
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    rig.output->lastPlayer()->fakeDuration = duration;
    rig.output->lastPlayer()->fakeCurrentTime = position;
    c.refreshProgress();
    QTEST(c.playbackProgress(), "progress");
    QTEST(c.elapsedTimeText(), "elapsed");
    QTEST(c.durationText(), "total");
    // The record carries the player's raw values, not the clamped ones.
    QCOMPARE(rig.nowPlaying->records.last()->elapsedPlaybackTime, position);
}

void TestAudioPlayerController::signalFiresBeforeStoreAndOnEqualValues()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    QList<double> seen;
    connect(&c, &AudioPlayerController::objectWillChange, this, [&] { seen.append(c.volume()); });
    c.setVolume(0.3);
    c.setVolume(0.3);
    QCOMPARE(seen, (QList<double>{0.65, 0.3}));

    QStringList statuses;
    connect(&c, &AudioPlayerController::objectWillChange, this, [&] { statuses.append(c.statusDetail()); });
    c.selectMood(Mood::focus);
    // The old status is what observers still read when told of the change.
    QCOMPARE(statuses.first(), "Ready");
    QVERIFY(statuses.contains("Connecting focus atmosphere"));
    QCOMPARE(c.statusDetail(), "Playing");
}

void TestAudioPlayerController::volumeReachesCurrentAndNextPlayer()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    QCOMPARE(rig.output->lastPlayer()->lastVolume, 0.65f);
    c.setVolume(0.2);
    QCOMPARE(rig.output->lastPlayer()->lastVolume, 0.2f);
    c.playNextTrack();
    QCOMPARE(rig.output->lastPlayer()->lastVolume, 0.2f);
    c.setVolume(-0.5); // stored as given; the backend decides what it can play
    QCOMPARE(c.volume(), -0.5);
    QCOMPARE(rig.output->lastPlayer()->lastVolume, -0.5f);
}

void TestAudioPlayerController::nowPlayingRecord()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::tempo);
    QVERIFY(!rig.nowPlaying->records.isEmpty());
    const NowPlayingInfo info = *rig.nowPlaying->records.last();
    QCOMPARE(info.title, c.currentTrack()->title());
    QCOMPARE(info.trackId, c.currentTrack()->id());
    QCOMPARE(info.albumTitle, "Solvane");
    QCOMPARE(info.artist, "Solvane • Tempo");
    QCOMPARE(info.playbackDuration, 120.0);
    QCOMPARE(info.playbackRate, 1.0);
    c.togglePlayback();
    QCOMPARE(rig.nowPlaying->records.last()->playbackRate, 0.0);
}

void TestAudioPlayerController::remoteCommandsRegisteredOnceAndPosted()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    c.playNextTrack();
    QCOMPARE(rig.remoteCommands->registrations, 1);
    const RemoteCommandHandlers h = rig.remoteCommands->handlers;

    h.togglePlayPause();
    QVERIFY(c.isPlaying()); // posted, not run in the handler
    QTRY_VERIFY(!c.isPlaying());
    h.pause();
    QVERIFY(runPostedWork());
    QVERIFY(!c.isPlaying());
    h.play();
    QTRY_VERIFY(c.isPlaying());
    h.play();
    QVERIFY(runPostedWork());
    QVERIFY(c.isPlaying());
    QCOMPARE(h.volume(), 0.65);

    rig.controller.reset();
    h.togglePlayPause(); // controller gone: nothing happens, nothing crashes
    QVERIFY(runPostedWork());
    QCOMPARE(h.volume(), 0.0);
}

void TestAudioPlayerController::upcomingFileIsNextPosition()
{
    FakePlaybackRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    QCOMPARE(rig.output->upcomingFile, rig.pathFor(c.playlistTracks().at(1)));
    c.playPreviousTrack();
    QCOMPARE(rig.output->upcomingFile, rig.pathFor(c.playlistTracks().at(0)));
}

QTEST_GUILESS_MAIN(TestAudioPlayerController)
#include "tst_audio_player_controller.moc"
