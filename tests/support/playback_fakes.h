#pragma once
// Stand-ins for the player side, the library and the desktop's media services, for tests of the
// logic around them. Tests about the real services use the real ones.

#include "library/audio_library_providing.h"
#include "playback/audio_player.h"
#include "playback/audio_player_controller.h"
#include "playback/now_playing.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

class FakePlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit FakePlayer(QString path) : m_path(std::move(path)) {}
    ~FakePlayer() override;

    void prepareToPlay() override { ++prepareCount; }
    void play() override { m_playing = true; ++playCount; }
    void pause() override { m_playing = false; ++pauseCount; }
    bool isPlaying() const override { return m_playing; }
    double duration() const override { return fakeDuration; }
    double currentTime() const override { return fakeCurrentTime; }
    void setVolume(float volume) override { lastVolume = volume; }

    const QString &path() const { return m_path; }
    // Reports the end of the track, as a backend would.
    void finish() { Q_EMIT finishedPlaying(true); }

    double fakeDuration = 120.0;
    double fakeCurrentTime = 0.0;
    float lastVolume = -1.0f;
    int prepareCount = 0;
    int playCount = 0;
    int pauseCount = 0;

private:
    QString m_path;
    bool m_playing = false;
};

class FakeAudioOutput : public AudioOutputting
{
public:
    AudioOpenResult openPlayer(const QString &filePath) override;
    void setUpcomingFile(const QString &filePath) override { upcomingFile = filePath; }

    // Files whose opening fails, with the error text to give.
    QHash<QString, QString> failures;
    // Every player made, oldest first; entries turn null once the controller releases them.
    QList<QPointer<FakePlayer>> players;
    QStringList openedPaths;
    QString upcomingFile;

    FakePlayer *lastPlayer() const { return players.isEmpty() ? nullptr : players.last().data(); }
};

class FakeLibraryProvider : public AudioLibraryProviding
{
public:
    explicit FakeLibraryProvider(std::map<Mood, QList<Track>> tracks) : m_tracks(std::move(tracks)) {}
    QList<Track> playlistTracks(Mood mood) const override;
    QList<Track> playlistEntries(Mood mood) const override { return playlistTracks(mood); }

private:
    std::map<Mood, QList<Track>> m_tracks;
};

class RecordingNowPlaying : public NowPlayingPublishing
{
public:
    void setNowPlayingInfo(const std::optional<NowPlayingInfo> &info) override { records.append(info); }
    QList<std::optional<NowPlayingInfo>> records;
};

class RecordingRemoteCommands : public RemoteCommandCentering
{
public:
    void registerCommands(const RemoteCommandHandlers &h) override { ++registrations; handlers = h; }
    int registrations = 0;
    RemoteCommandHandlers handlers;
};

// Runs what is already posted to this thread's event loop (the controller's queued commands and
// ends of track), in order: a marker posted now runs after all of it. False if it did not run
// within the deadline. For checks that something did not happen once the posted work was done.
bool runPostedWork(int timeoutMs = 20000);

// A track of the shape the catalogue makes ("<mood>-<n>.m4a").
Track makeTestTrack(Mood mood, int number, const QString &title = {});
// count tracks per listed mood, numbered from 1.
std::map<Mood, QList<Track>> makeTestLibrary(const QList<Mood> &moods, int count);
// Where a rig rooted at `root` keeps the file of `track`: root/PreviewAudio/<name>.<extension>.
QString previewAudioPath(const QString &root, const Track &track);

// A controller over fakes, with empty files in a temporary "PreviewAudio" folder for every
// track of the library (remove one to make it missing).
struct FakePlaybackRig
{
    // Sets up how the controller reports to the desktop. Without one the rig records what it is
    // told (nowPlaying, remoteCommands); with one those two stay null.
    using DesktopSetup = std::function<void(PlaybackServices &)>;

    explicit FakePlaybackRig(std::map<Mood, QList<Track>> library = makeTestLibrary(
                                 {Mood::relaxation, Mood::focus, Mood::creative, Mood::tempo}, 16),
                             const DesktopSetup &desktop = {});

    QString pathFor(const Track &track) const;
    void removeFile(const Track &track);

    QTemporaryDir folder;
    FakeAudioOutput *output = nullptr;
    RecordingNowPlaying *nowPlaying = nullptr;
    RecordingRemoteCommands *remoteCommands = nullptr;
    QStringList consoleLines;
    std::unique_ptr<AudioPlayerController> controller;
};
