#pragma once
// Playback: AudioPlayerController turns a chosen mode into a playlist and drives one player at a
// time. It reaches the outside only through interfaces it owns:
//
//   panel / media keys --commands--> AudioPlayerController --openPlayer()--> AudioOutputting
//                                         |        ^                              | (GStreamer)
//                                         |        +---- finishedPlaying() -------+
//                                         +--setNowPlayingInfo()--> NowPlayingPublishing (MPRIS)
//                                         +--registerCommands()---> RemoteCommandCentering (MPRIS)
//
// Views observe it through objectWillChange(), which fires before every assignment of a
// published property, also of an equal value. Everything runs on the main thread.

#include "library/audio_library_providing.h"
#include "library/resource_locator.h"
#include "playback/audio_player.h"
#include "playback/now_playing.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

struct PlaybackServices
{
    // Where the track files are looked up ("PreviewAudio").
    ResourceLocator resources = ResourceLocator::main();
    // A service left out does nothing: without an output every track is a missing file.
    std::unique_ptr<AudioOutputting> audioOutput;
    std::unique_ptr<NowPlayingPublishing> nowPlaying;
    std::unique_ptr<RemoteCommandCentering> remoteCommands;
    // Where the diagnostic line of a failed start goes; standard output when empty.
    std::function<void(const QString &)> console;
};

class AudioPlayerController : public QObject
{
    Q_OBJECT
public:
    AudioPlayerController(std::unique_ptr<AudioLibraryProviding> libraryProvider,
                          PlaybackServices services = {}, QObject *parent = nullptr);
    ~AudioPlayerController() override;

    // Published state.
    std::optional<Mood> currentMood() const { return m_currentMood; }
    const std::optional<Track> &currentTrack() const { return m_currentTrack; }
    const QList<Track> &playlistTracks() const { return m_playlistTracks; }
    const QList<Track> &playlistEntries() const { return m_playlistEntries; }
    bool isPlaying() const { return m_isPlaying; }
    const QString &playlistPositionText() const { return m_playlistPositionText; }
    const QString &elapsedTimeText() const { return m_elapsedTimeText; }
    const QString &durationText() const { return m_durationText; }
    double playbackProgress() const { return m_playbackProgress; }
    const QString &statusDetail() const { return m_statusDetail; }
    qint64 currentVisualIndex() const { return m_currentVisualIndex; }
    double volume() const { return m_volume; }
    void setVolume(double volume);

    // Commands.
    void selectMood(Mood mood);
    void playCurrentTrack();
    void togglePlayback();
    void playNextTrack();
    void playPreviousTrack();

    // The player's end-of-track notification; the work is posted to the main thread.
    void audioPlayerDidFinishPlaying(bool successfully);

    void refreshProgress();
    void startProgressTimer();
    struct PlayerReading
    {
        double position = 0;
        double duration = 0;
    };
    // From the player's current time and duration, or from these read a moment ago.
    void updateNowPlayingInfo(std::optional<PlayerReading> reading = std::nullopt);
    void configureRemoteCommands();

    // For views that repaint only what changed: the clock's timer, if one runs.
    const QTimer *progressTimer() const { return m_progressTimer.get(); }

Q_SIGNALS:
    void objectWillChange();

private:
    enum class StartOutcome { started, missingFile, openFailure };

    template <typename T> void assign(T &field, const T &value)
    {
        Q_EMIT objectWillChange();
        field = value;
    }

    StartOutcome openAndStart(const Track &track, QString *error);
    void reportFailedStart(const QString &status, const QString &consoleLine);
    void announceUpcomingTrack();
    void withdrawUpcomingTrack();
    void handleOutputLost(const QString &reason);
    void postTrackEnd(quint64 generation);
    void advanceAfterTrackEnd();
    void printConsoleLine(const QString &message);

    std::unique_ptr<AudioLibraryProviding> m_libraryProvider;
    PlaybackServices m_services;

    std::optional<Mood> m_currentMood;
    std::optional<Track> m_currentTrack;
    QList<Track> m_playlistTracks;
    QList<Track> m_playlistEntries;
    bool m_isPlaying = false;
    QString m_playlistPositionText = QStringLiteral("1 / 3");
    QString m_elapsedTimeText = QStringLiteral("0:00");
    QString m_durationText = QStringLiteral("0:00");
    double m_playbackProgress = 0.0;
    QString m_statusDetail = QStringLiteral("Ready");
    qint64 m_currentVisualIndex = 0;
    double m_volume = 0.65;

    std::unique_ptr<AudioPlayer> m_player;
    // Counts players made, so that an end-of-track still queued from a replaced player is
    // recognised and dropped.
    quint64 m_playerGeneration = 0;
    QList<Track> m_playlist;
    qint64 m_currentIndex = 0;
    std::unique_ptr<QTimer> m_progressTimer;
    bool m_playbackInfrastructureReady = false;
    // The loss of the output is said once, until a track starts again.
    bool m_outputLostReported = false;
};
