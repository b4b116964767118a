// The audio backend loads off the main thread; a track asked for before it is ready starts as
// soon as it is, without anything waiting for it.
#include "playback_fakes.h"
#include "private_test_main.h"

#include "playback/system_playback.h"

#include <QtTest>

namespace {
// An output whose backend is still loading until the test says it is done.
class LoadingOutput : public FakeAudioOutput
{
public:
    bool isReady() const override { return m_ready; }
    void callWhenReady(std::function<void()> onReady) override
    {
        ++waits;
        m_waiting = std::move(onReady);
    }
    // As the real loader does: the news reaches the main thread as a posted task.
    void becomeReady(QObject *context)
    {
        QMetaObject::invokeMethod(context, [this] {
            m_ready = true;
            if (auto work = std::exchange(m_waiting, {}))
                work();
        }, Qt::QueuedConnection);
    }
    int waits = 0;

private:
    bool m_ready = false;
    std::function<void()> m_waiting;
};
} // namespace

class TestBackendLoading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clickBeforeReadyStartsWhenReady();
    void realBackendLoadsWhilePanelWorks();
};

void TestBackendLoading::clickBeforeReadyStartsWhenReady()
{
    LoadingOutput *output = nullptr;
    FakePlaybackRig rig(makeTestLibrary({Mood::focus, Mood::tempo}, 3), [&](PlaybackServices &s) {
        auto loading = std::make_unique<LoadingOutput>();
        output = loading.get();
        s.audioOutput = std::move(loading);
    });
    AudioPlayerController &c = *rig.controller;

    c.selectMood(Mood::focus);
    // Shown at once; nothing opened yet, and nothing claims to play.
    QCOMPARE(c.currentMood(), std::optional<Mood>(Mood::focus));
    QCOMPARE(c.playlistPositionText(), QStringLiteral("1 / 3"));
    QCOMPARE(c.statusDetail(), QStringLiteral("Connecting focus atmosphere"));
    QVERIFY(!c.isPlaying());
    QVERIFY(output->openedPaths.isEmpty());

    // More clicks while loading: the last choice is what starts, once.
    c.selectMood(Mood::tempo);
    c.playNextTrack();
    c.togglePlayback();
    QCOMPARE(c.playlistPositionText(), QStringLiteral("2 / 3"));
    QVERIFY(output->openedPaths.isEmpty());

    output->becomeReady(&c);
    QTRY_VERIFY(c.isPlaying());
    QCOMPARE(output->openedPaths, QStringList{rig.pathFor(c.playlistTracks().at(1))});
    QCOMPARE(c.currentTrack()->mood(), Mood::tempo);
    QCOMPARE(c.statusDetail(), QStringLiteral("Playing"));
    QVERIFY(output->lastPlayer()->isPlaying());

    // Once ready, starts go straight through.
    c.playNextTrack();
    QCOMPARE(output->openedPaths.size(), 2);
    QVERIFY(c.isPlaying());
    QCOMPARE(output->waits, 3);
}

void TestBackendLoading::realBackendLoadsWhilePanelWorks()
{
    // A fresh process: nothing has loaded the backend yet.
    initializePlaybackBackend();
    std::unique_ptr<AudioPlayerController> c = makeSystemAudioPlayerController();
    c->selectMood(Mood::focus);
    // selectMood returned without waiting for the backend: the start is still to come.
    QVERIFY(!isPlaybackBackendReady());
    QVERIFY(!c->isPlaying());
    QVERIFY(c->currentTrack());
    QCOMPARE(c->statusDetail(), QStringLiteral("Connecting focus atmosphere"));

    QTRY_VERIFY_WITH_TIMEOUT(c->isPlaying(), 60000);
    QVERIFY(isPlaybackBackendReady());
    QCOMPARE(c->statusDetail(), QStringLiteral("Playing"));
    QTRY_VERIFY_WITH_TIMEOUT(c->elapsedTimeText() != QStringLiteral("0:00"), 20000);
    c->togglePlayback();
    QVERIFY(!c->isPlaying());
}

int main(int argc, char **argv)
{
    // The real start owns the MPRIS name and plays: on a bus and a sound server of its own.
    return execOnPrivateBus<QCoreApplication, TestBackendLoading>(argc, argv,
                                                                  TestSound::privateServer);
}
#include "tst_backend_loading.moc"
