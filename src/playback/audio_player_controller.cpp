#include "playback/audio_player_controller.h"

#include "library/cover_images.h"
#include "playback/console_line.h"
#include "playback/playback_log.h"
#include "playback/playback_time.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
constexpr int k_progressIntervalMs = 500;
const QString k_previewAudioFolder = QStringLiteral("PreviewAudio");
} // namespace

AudioPlayerController::AudioPlayerController(std::unique_ptr<AudioLibraryProviding> libraryProvider,
                                             PlaybackServices services, QObject *parent)
    : QObject(parent), m_libraryProvider(std::move(libraryProvider)),
      m_services(std::move(services))
{
    if (m_services.audioOutput)
        m_services.audioOutput->setVolume(float(m_volume));
    refreshProgress();
}

AudioPlayerController::~AudioPlayerController() = default;

void AudioPlayerController::setVolume(double volume)
{
    assign(m_volume, volume);
    if (m_services.audioOutput)
        m_services.audioOutput->setVolume(float(m_volume));
    if (m_player)
        m_player->setVolume(float(m_volume));
}

void AudioPlayerController::selectMood(Mood mood)
{
    assign(m_currentMood, std::optional<Mood>(mood));
    m_playlist = m_libraryProvider ? m_libraryProvider->playlistTracks(mood) : QList<Track>();
    assign(m_playlistTracks, m_playlist);
    assign(m_playlistEntries,
           m_libraryProvider ? m_libraryProvider->playlistEntries(mood) : QList<Track>());
    m_currentIndex = 0;
    assign(m_statusDetail,
           QStringLiteral("Connecting %1 atmosphere").arg(displayName(mood).toLower()));
    // The file queued after the old mode's track belongs to the old list.
    withdrawUpcomingTrack();
    playCurrentTrack();
}

void AudioPlayerController::playCurrentTrack()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_playlist.size())
        return;
    const Track track = m_playlist.at(m_currentIndex);
    assign(m_currentTrack, std::optional<Track>(track));
    assign(m_currentVisualIndex, m_currentIndex);
    assign(m_playlistPositionText,
           QStringLiteral("%1 / %2").arg(m_currentIndex + 1).arg(m_playlist.size()));
    if (m_services.audioOutput && !m_services.audioOutput->isReady()) {
        // Clicked while the backend still loads: whatever track is current then starts when
        // it is ready, and the interface goes on meanwhile.
        QPointer<AudioPlayerController> self(this);
        m_services.audioOutput->callWhenReady([self] {
            if (self)
                self->playCurrentTrack();
        });
        return;
    }

    QString error;
    switch (openAndStart(track, &error)) {
    case StartOutcome::started:
        assign(m_isPlaying, true);
        assign(m_statusDetail, QStringLiteral("Playing"));
        startProgressTimer();
        refreshProgress();
        updateNowPlayingInfo();
        announceUpcomingTrack();
        break;
    case StartOutcome::missingFile:
        reportFailedStart(QStringLiteral("Missing bundled track"),
                          QStringLiteral("Missing bundled track ") + track.title());
        break;
    case StartOutcome::openFailure:
        reportFailedStart(QStringLiteral("Playback unavailable"),
                          QStringLiteral("Audio playback failed: ") + error);
        break;
    }
}

AudioPlayerController::StartOutcome AudioPlayerController::openAndStart(const Track &track,
                                                                        QString *error)
{
    if (!track.resourceName() || !track.fileExtension())
        return StartOutcome::missingFile;
    const QString path = m_services.resources.pathForResource(
        *track.resourceName(), *track.fileExtension(), k_previewAudioFolder);
    if (path.isEmpty() || !m_services.audioOutput)
        return StartOutcome::missingFile;

    if (!m_playbackInfrastructureReady) {
        configureRemoteCommands();
        m_playbackInfrastructureReady = true;
    }

    AudioOpenResult result = m_services.audioOutput->openPlayer(path);
    // A start attempt, failed or not, begins a new generation: an end of track still queued
    // from before it is stale either way.
    ++m_playerGeneration;
    if (auto *failure = std::get_if<AudioOpenError>(&result)) {
        *error = failure->description;
        return StartOutcome::openFailure;
    }
    std::unique_ptr<AudioPlayer> player = std::move(std::get<std::unique_ptr<AudioPlayer>>(result));
    AudioPlayer *raw = player.get();
    connect(raw, &AudioPlayer::finishedPlaying, this, [this, raw](bool) {
        // Only the player we hold speaks for what is playing.
        if (m_player.get() == raw)
            postTrackEnd(m_playerGeneration);
    });
    connect(raw, &AudioPlayer::outputLost, this, [this, raw](const QString &reason) {
        if (m_player.get() == raw)
            handleOutputLost(reason);
    });
    player->setVolume(float(m_volume));
    player->prepareToPlay();
    // Replacing the old player releases it, which ends its sound; that happens before the
    // new one starts, so that the old one can fade out first.
    std::unique_ptr<AudioPlayer> previous = std::exchange(m_player, std::move(player));
    previous.reset();
    m_player->play();
    m_outputLostReported = false;
    return StartOutcome::started;
}

void AudioPlayerController::reportFailedStart(const QString &status, const QString &consoleLine)
{
    // The earlier player is kept, but it must not go on sounding while we say nothing plays.
    if (m_player && m_player->isPlaying())
        m_player->pause();
    // Resuming the earlier track must not run on into the file queued after it.
    withdrawUpcomingTrack();
    assign(m_isPlaying, false);
    assign(m_statusDetail, status);
    printConsoleLine(consoleLine);
}

void AudioPlayerController::withdrawUpcomingTrack()
{
    if (m_services.audioOutput)
        m_services.audioOutput->setUpcomingFile(QString());
}

void AudioPlayerController::handleOutputLost(const QString &reason)
{
    // What is shown must be true: nothing sounds, so it reads as paused. Play or toggle opens
    // the track again where it stopped, once an output answers.
    if (!m_outputLostReported)
        qCWarning(lcPlayback).noquote() << "Audio output lost, paused:" << reason;
    m_outputLostReported = true;
    assign(m_isPlaying, false);
    assign(m_statusDetail, QStringLiteral("Paused"));
    updateNowPlayingInfo();
}

void AudioPlayerController::announceUpcomingTrack()
{
    if (!m_services.audioOutput || m_playlist.isEmpty())
        return;
    const Track &next = m_playlist.at((m_currentIndex + 1) % m_playlist.size());
    QString path;
    if (next.resourceName() && next.fileExtension())
        path = m_services.resources.pathForResource(*next.resourceName(), *next.fileExtension(),
                                                    k_previewAudioFolder);
    m_services.audioOutput->setUpcomingFile(path);
}

void AudioPlayerController::togglePlayback()
{
    if (!m_player)
        return;
    if (!m_player->isPlaying()) {
        const bool reopening = m_player->hasLostOutput();
        m_player->play();
        if (m_player->hasLostOutput()) {
            // Still no output to play on: it stays paused, and says so.
            qCWarning(lcPlayback) << "No audio output yet; still paused";
            assign(m_isPlaying, false);
            assign(m_statusDetail, QStringLiteral("Paused"));
            updateNowPlayingInfo();
            return;
        }
        assign(m_isPlaying, true);
        assign(m_statusDetail, QStringLiteral("Playing"));
        // A track opened again is a new pipeline, which knows nothing yet of what follows.
        if (reopening)
            announceUpcomingTrack();
    } else {
        m_player->pause();
        assign(m_isPlaying, false);
        assign(m_statusDetail, QStringLiteral("Paused"));
    }
    updateNowPlayingInfo();
}

void AudioPlayerController::playNextTrack()
{
    if (m_playlist.isEmpty())
        return;
    m_currentIndex = (m_currentIndex + 1) % m_playlist.size();
    playCurrentTrack();
}

void AudioPlayerController::playPreviousTrack()
{
    if (m_playlist.isEmpty())
        return;
    m_currentIndex = (m_currentIndex - 1 + m_playlist.size()) % m_playlist.size();
    playCurrentTrack();
}

void AudioPlayerController::audioPlayerDidFinishPlaying(bool successfully)
{
    Q_UNUSED(successfully);
    postTrackEnd(m_playerGeneration);
}

void AudioPlayerController::postTrackEnd(quint64 generation)
{
    // Checked when the posted work runs: a player replaced in the meantime (the user picked
    // another track) must not skip the new one.
    QMetaObject::invokeMethod(this, [this, generation] {
        if (generation == m_playerGeneration)
            advanceAfterTrackEnd();
    }, Qt::QueuedConnection);
}

void AudioPlayerController::advanceAfterTrackEnd()
{
    if (m_playlist.isEmpty())
        return;
    m_currentIndex = (m_currentIndex + 1) % m_playlist.size();
    playCurrentTrack();
}

void AudioPlayerController::startProgressTimer()
{
    m_progressTimer.reset();
    // A child of the controller, so it dies with it and is found among its children.
    auto timer = std::make_unique<QTimer>(this);
    timer->setInterval(k_progressIntervalMs);
    connect(timer.get(), &QTimer::timeout, this, &AudioPlayerController::refreshProgress,
            Qt::QueuedConnection);
    timer->start();
    m_progressTimer = std::move(timer);
}

void AudioPlayerController::refreshProgress()
{
    if (!m_player) {
        assign(m_playbackProgress, 0.0);
        assign(m_elapsedTimeText, QStringLiteral("0:00"));
        assign(m_durationText, QStringLiteral("0:00"));
        return;
    }
    // Read once a tick: each reading asks the whole pipeline.
    const double reportedDuration = m_player->duration();
    const double reportedPosition = m_player->currentTime();
    double duration = reportedDuration;
    if (duration <= 0)
        duration = 0;
    double position = reportedPosition;
    if (!(position > 0))
        position = 0;
    if (duration < position)
        position = duration;
    assign(m_playbackProgress, duration > 0 ? position / duration : 0.0);
    assign(m_elapsedTimeText, formatPlaybackTime(position));
    assign(m_durationText, formatPlaybackTime(duration));
    updateNowPlayingInfo(PlayerReading{reportedPosition, reportedDuration});
}

void AudioPlayerController::updateNowPlayingInfo(std::optional<PlayerReading> reading)
{
    if (!m_services.nowPlaying)
        return;
    if (!m_currentTrack || !m_player) {
        m_services.nowPlaying->setNowPlayingInfo(std::nullopt);
        return;
    }
    if (!reading)
        reading = PlayerReading{m_player->currentTime(), m_player->duration()};
    NowPlayingInfo info;
    info.trackId = m_currentTrack->id();
    info.mood = m_currentTrack->mood();
    info.title = m_currentTrack->title();
    info.albumTitle = QStringLiteral("Solvane");
    info.artist = QStringLiteral("Solvane • ") + displayName(m_currentTrack->mood());
    info.playbackDuration = reading->duration;
    info.elapsedPlaybackTime = reading->position;
    info.playbackRate = m_isPlaying ? 1.0 : 0.0;
    const qint64 coverIndex = std::max<qint64>(m_currentVisualIndex + 1, 1);
    info.artwork = coverImage(info.mood, coverIndex);
    if (info.artwork)
        info.artworkName = coverImageName(info.mood, coverIndex);
    m_services.nowPlaying->setNowPlayingInfo(info);
}

void AudioPlayerController::configureRemoteCommands()
{
    if (!m_services.remoteCommands)
        return;
    // The handlers hold the controller weakly and only post their work; a command that finds
    // the controller gone does nothing.
    QPointer<AudioPlayerController> self(this);
    auto post = [self](void (*work)(AudioPlayerController *)) {
        return [self, work] {
            if (!self)
                return;
            QMetaObject::invokeMethod(self.data(), [self, work] {
                if (self)
                    work(self.data());
            }, Qt::QueuedConnection);
        };
    };
    RemoteCommandHandlers handlers;
    handlers.play = post([](AudioPlayerController *c) {
        if (!c->isPlaying())
            c->togglePlayback();
    });
    handlers.pause = post([](AudioPlayerController *c) {
        if (c->isPlaying())
            c->togglePlayback();
    });
    handlers.togglePlayPause = post([](AudioPlayerController *c) { c->togglePlayback(); });
    handlers.volume = [self] { return self ? self->volume() : 0.0; };
    m_services.remoteCommands->registerCommands(handlers);
}

void AudioPlayerController::printConsoleLine(const QString &message)
{
    if (m_services.console)
        m_services.console(message);
    else
        writeConsoleLine(message);
}
