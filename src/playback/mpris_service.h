#pragma once
// The desktop side of now-playing and media keys, over MPRIS 2 on the session bus:
//
//   AudioPlayerController --setNowPlayingInfo()--> MprisService --PropertiesChanged--> desktop
//                         <--handlers (posted)---  (adaptors on /org/mpris/MediaPlayer2) <--calls--
//
// The service only observes the record it is handed and forwards Play, Pause and PlayPause; it
// knows nothing else of the controller. Without a session bus it stays silent and off the bus.

#include "playback/mpris_art_files.h"
#include "playback/now_playing.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

struct PlaybackServices;

class MprisService : public QObject, public NowPlayingPublishing, public RemoteCommandCentering
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.mpris.MediaPlayer2.solvane";

    explicit MprisService(QDBusConnection connection = QDBusConnection::sessionBus(),
                          MprisArtFiles artFiles = MprisArtFiles());
    ~MprisService() override;

    // One service shared as both the now-playing and the remote-command side of services.
    static void addTo(PlaybackServices &services);

    void setNowPlayingInfo(const std::optional<NowPlayingInfo> &info) override;
    // Takes the bus name (or the per-process fallback when another instance holds it).
    void registerCommands(const RemoteCommandHandlers &handlers) override;

    // The name held on the bus; empty when not registered.
    const QString &registeredName() const { return m_registeredName; }

    // What the Player interface reports.
    QString playbackStatus() const { return m_published.status; }
    QVariantMap metadata() const;
    double volume() const;
    qlonglong position() const;
    void play();
    void pause();
    void playPause();

private:
    struct Track
    {
        QString trackPath;
        qint64 lengthUs = 0;
        QString title;
        QString album;
        QString artist;
        QString artUrl;
        friend bool operator==(const Track &, const Track &) = default;
    };
    struct Published
    {
        QString status = QStringLiteral("Stopped");
        std::optional<Track> track;
        double volume = 0.0;
    };

    Published stateFor(const std::optional<NowPlayingInfo> &info);
    void announceChanges(const Published &before);

    QDBusConnection m_connection;
    MprisArtFiles m_artFiles;
    RemoteCommandHandlers m_handlers;
    QString m_registeredName;
    bool m_objectRegistered = false;
    Published m_published;
    // Where the last record put the play head, and since when, to answer Position in between.
    double m_elapsedAtRecord = 0.0;
    double m_rateAtRecord = 0.0;
    QElapsedTimer m_sinceRecord;
};
