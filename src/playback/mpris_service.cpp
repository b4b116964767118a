#include "playback/mpris_service.h"

#include "playback/audio_player_controller.h"
#include "playback/mpris_player_adaptor.h"
#include "playback/mpris_root_adaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <cmath>
#include <memory>
#include <utility>

namespace {
const QString k_objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString k_playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

qint64 toMicroseconds(double seconds)
{
    // Beyond a day something is wrong with the reported time; it is not worth an overflow.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 86400.0 * 365)
        return 0;
    return qint64(std::llround(seconds * 1e6));
}

// The controller owns its two services separately; both forward to the one shared service.
class SharedNowPlaying : public NowPlayingPublishing
{
public:
    explicit SharedNowPlaying(std::shared_ptr<MprisService> service) : m_service(std::move(service)) {}
    void setNowPlayingInfo(const std::optional<NowPlayingInfo> &info) override
    {
        m_service->setNowPlayingInfo(info);
    }

private:
    std::shared_ptr<MprisService> m_service;
};

class SharedRemoteCommands : public RemoteCommandCentering
{
public:
    explicit SharedRemoteCommands(std::shared_ptr<MprisService> service) : m_service(std::move(service)) {}
    void registerCommands(const RemoteCommandHandlers &handlers) override
    {
        m_service->registerCommands(handlers);
    }

private:
    std::shared_ptr<MprisService> m_service;
};
} // namespace

MprisService::MprisService(QDBusConnection connection, MprisArtFiles artFiles)
    : m_connection(std::move(connection)), m_artFiles(std::move(artFiles))
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    m_sinceRecord.start();
}

MprisService::~MprisService()
{
    if (!m_registeredName.isEmpty())
        m_connection.unregisterService(m_registeredName);
    if (m_objectRegistered)
        m_connection.unregisterObject(k_objectPath);
}

void MprisService::addTo(PlaybackServices &services)
{
    auto service = std::make_shared<MprisService>();
    services.nowPlaying = std::make_unique<SharedNowPlaying>(service);
    services.remoteCommands = std::make_unique<SharedRemoteCommands>(service);
}

void MprisService::registerCommands(const RemoteCommandHandlers &handlers)
{
    m_handlers = handlers;
    // No session bus (a bare console, a service manager): play without MPRIS, quietly.
    if (!m_registeredName.isEmpty() || !m_connection.isConnected())
        return;
    if (!m_connection.registerObject(k_objectPath, this, QDBusConnection::ExportAdaptors))
        return;
    m_objectRegistered = true;
    const QString name = QString::fromLatin1(serviceName);
    const QString fallback =
        name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    for (const QString &candidate : {name, fallback}) {
        if (m_connection.registerService(candidate)) {
            m_registeredName = candidate;
            return;
        }
    }
    m_connection.unregisterObject(k_objectPath);
    m_objectRegistered = false;
}

void MprisService::setNowPlayingInfo(const std::optional<NowPlayingInfo> &info)
{
    if (info) {
        m_elapsedAtRecord = std::isfinite(info->elapsedPlaybackTime) ? info->elapsedPlaybackTime : 0.0;
        m_rateAtRecord = info->playbackRate;
    } else {
        m_elapsedAtRecord = 0.0;
        m_rateAtRecord = 0.0;
    }
    m_sinceRecord.restart();
    const Published before = std::exchange(m_published, stateFor(info));
    announceChanges(before);
}

MprisService::Published MprisService::stateFor(const std::optional<NowPlayingInfo> &info)
{
    Published state;
    state.volume = m_handlers.volume ? m_handlers.volume() : 0.0;
    if (!info)
        return state;
    state.status = info->playbackRate > 0.0 ? QStringLiteral("Playing") : QStringLiteral("Paused");
    Track track;
    track.trackPath = QStringLiteral("/org/solvane/track/") + info->trackId.toString(QUuid::Id128);
    track.lengthUs = toMicroseconds(info->playbackDuration);
    track.title = info->title;
    track.album = info->albumTitle;
    track.artist = info->artist;
    if (info->artwork && !info->artworkName.isEmpty())
        track.artUrl = m_artFiles.fileUrl(info->artworkName, *info->artwork);
    state.track = track;
    return state;
}

void MprisService::announceChanges(const Published &before)
{
    if (m_registeredName.isEmpty())
        return;
    // Only what really changed: the record is rebuilt twice a second, and clients redraw (and
    // some reload the cover) on every signal. Position is never announced; clients ask for it.
    QVariantMap changed;
    if (before.status != m_published.status)
        changed.insert(QStringLiteral("PlaybackStatus"), m_published.status);
    if (before.track != m_published.track)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (before.volume != m_published.volume)
        changed.insert(QStringLiteral("Volume"), m_published.volume);
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        k_objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << k_playerInterface << changed << QStringList();
    m_connection.send(signal);
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    if (!m_published.track)
        return map;
    const Track &track = *m_published.track;
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(track.trackPath)));
    if (track.lengthUs > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(track.lengthUs));
    map.insert(QStringLiteral("xesam:title"), track.title);
    map.insert(QStringLiteral("xesam:album"), track.album);
    map.insert(QStringLiteral("xesam:artist"), QStringList{track.artist});
    if (!track.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
    return map;
}

double MprisService::volume() const
{
    return m_handlers.volume ? m_handlers.volume() : m_published.volume;
}

qlonglong MprisService::position() const
{
    double seconds = m_elapsedAtRecord;
    if (m_rateAtRecord > 0.0)
        seconds += m_rateAtRecord * double(m_sinceRecord.elapsed()) / 1000.0;
    qint64 us = toMicroseconds(seconds);
    if (m_published.track && m_published.track->lengthUs > 0)
        us = std::min(us, m_published.track->lengthUs);
    return us;
}

void MprisService::play()
{
    if (m_handlers.play)
        m_handlers.play();
}

void MprisService::pause()
{
    if (m_handlers.pause)
        m_handlers.pause();
}

void MprisService::playPause()
{
    if (m_handlers.togglePlayPause)
        m_handlers.togglePlayPause();
}
