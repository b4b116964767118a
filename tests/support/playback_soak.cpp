#include "playback_soak.h"

#include "playback/mpris_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {
// Only limits a hang: a loaded machine is slow, not this slow.
constexpr int k_deadline = 20000;
} // namespace

quint32 PlaybackSoak::defaultSeed()
{
    const QByteArray fixed = qgetenv("SOLVANE_SOAK_SEED");
    return fixed.isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch()) : fixed.toUInt();
}

PlaybackSoak::PlaybackSoak(int perMode, double trackSeconds, std::optional<quint32> seed)
{
    m_seed = seed.value_or(defaultSeed());
    m_random.seed(m_seed);
    if (!seed) {
        std::printf("soak seed %u (SOLVANE_SOAK_SEED=%u repeats it)\n", m_seed, m_seed);
        std::fflush(stdout);
    }
    m_rig = std::make_unique<GstPlaybackRig>(
        makeTestLibrary({Mood::relaxation, Mood::focus, Mood::creative, Mood::tempo}, perMode),
        trackSeconds, &MprisService::addTo);
    AudioPlayerController &c = controller();
    // A position change that no command made is a natural end of track.
    QObject::connect(&c, &AudioPlayerController::objectWillChange, &c, [this] {
        QTimer::singleShot(0, &controller(), [this] {
            const QString position = controller().playlistPositionText();
            if (position != m_lastPosition && !m_inCommand)
                ++m_naturalEnds;
            m_lastPosition = position;
        });
    });
}

PlaybackSoak::~PlaybackSoak() = default;

bool PlaybackSoak::isValid() const
{
    return m_rig->isValid();
}

void PlaybackSoak::mprisCall(const char *method)
{
    // Sent, not waited for: the service answers on this same thread once the loop runs.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(MprisService::serviceName), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(method));
    QDBusConnection::sessionBus().send(call);
}

void PlaybackSoak::command()
{
    AudioPlayerController &c = controller();
    m_inCommand = true;
    const int pick = m_random.bounded(100);
    if (pick < 20)
        c.selectMood(Mood(m_random.bounded(4)));
    else if (pick < 40)
        c.playNextTrack();
    else if (pick < 50)
        c.playPreviousTrack();
    else if (pick < 70)
        c.togglePlayback();
    else if (pick < 80)
        mprisCall("PlayPause");
    else if (pick < 90)
        mprisCall("Play");
    else
        mprisCall("Pause");
    m_lastPosition = c.playlistPositionText();
    m_inCommand = false;
    ++m_commands;
}

void PlaybackSoak::run(int ms, int longestPauseMs)
{
    if (!controller().currentMood())
        controller().selectMood(Mood::focus);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        command();
        // Now and then a longer wait, so that one-second tracks end by themselves.
        const int pause = m_random.bounded(10) < 3 ? 800 + m_random.bounded(1200)
                                                  : m_random.bounded(longestPauseMs) + 1;
        QTest::qWait(pause);
    }
}

void PlaybackSoak::visitEveryTrack()
{
    for (Mood mood : {Mood::relaxation, Mood::focus, Mood::creative, Mood::tempo}) {
        controller().selectMood(mood);
        for (int i = 1; i < controller().playlistTracks().size(); ++i) {
            playHeadMoves();
            controller().playNextTrack();
        }
        playHeadMoves();
    }
}

bool PlaybackSoak::commandsHandled()
{
    // A question to the bus itself, sent after the MPRIS calls on the same connection, is
    // answered after those calls have come back to the service; the work they posted is then
    // queued, and runs before anything posted later.
    const QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(question, k_deadline));
    QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
    return answered.wait(k_deadline) && runPostedWork(k_deadline);
}

bool PlaybackSoak::playHeadMoves()
{
    // Asked of the pipeline, not of the clock's last tick; a track that ends and the next one
    // starting counts as moving too.
    AudioPlayerController &c = controller();
    c.refreshProgress();
    const double from = c.playbackProgress();
    return QTest::qWaitFor([&c, from] {
        c.refreshProgress();
        return c.playbackProgress() > 0 && c.playbackProgress() != from;
    }, k_deadline);
}

bool PlaybackSoak::settlePlaying()
{
    if (!commandsHandled())
        return false;
    if (!controller().isPlaying())
        controller().togglePlayback();
    if (!controller().isPlaying())
        controller().playNextTrack();
    return controller().isPlaying() && playHeadMoves();
}
