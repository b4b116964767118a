#include "playback_fakes.h"

#include <QDir>
#include <QFile>
#include <QTest>

FakePlayer::~FakePlayer() = default;

AudioOpenResult FakeAudioOutput::openPlayer(const QString &filePath)
{
    openedPaths.append(filePath);
    const auto failure = failures.constFind(filePath);
    if (failure != failures.constEnd())
        return AudioOpenError{*failure};
    auto player = std::make_unique<FakePlayer>(filePath);
    players.append(player.get());
    return player;
}

bool runPostedWork(int timeoutMs)
{
    QObject marker;
    bool ran = false;
    QMetaObject::invokeMethod(&marker, [&ran] { ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return ran; }, timeoutMs);
}

QList<Track> FakeLibraryProvider::playlistTracks(Mood mood) const
{
    const auto it = m_tracks.find(mood);
    return it == m_tracks.end() ? QList<Track>() : it->second;
}

Track makeTestTrack(Mood mood, int number, const QString &title)
{
    return Track(QUuid::createUuid(), mood,
                 title.isEmpty() ? QStringLiteral("%1 %2").arg(displayName(mood)).arg(number) : title,
                 QStringLiteral("detail"), rawValue(mood) + QLatin1Char('-') + QString::number(number),
                 QStringLiteral("m4a"), TrackAvailability::included());
}

std::map<Mood, QList<Track>> makeTestLibrary(const QList<Mood> &moods, int count)
{
    std::map<Mood, QList<Track>> library;
    for (Mood mood : moods) {
        QList<Track> tracks;
        for (int n = 1; n <= count; ++n)
            tracks.append(makeTestTrack(mood, n));
        library.emplace(mood, tracks);
    }
    return library;
}

FakePlaybackRig::FakePlaybackRig(std::map<Mood, QList<Track>> library, const DesktopSetup &desktop)
{
    QDir(folder.path()).mkpath(QStringLiteral("PreviewAudio"));
    for (const auto &[mood, tracks] : library) {
        for (const Track &track : tracks) {
            if (!track.resourceName() || !track.fileExtension())
                continue;
            QFile file(pathFor(track));
            file.open(QIODevice::WriteOnly);
        }
    }
    PlaybackServices services;
    services.resources = ResourceLocator(folder.path());
    auto out = std::make_unique<FakeAudioOutput>();
    output = out.get();
    services.audioOutput = std::move(out);
    if (desktop) {
        desktop(services);
    } else {
        auto now = std::make_unique<RecordingNowPlaying>();
        nowPlaying = now.get();
        services.nowPlaying = std::move(now);
        auto remote = std::make_unique<RecordingRemoteCommands>();
        remoteCommands = remote.get();
        services.remoteCommands = std::move(remote);
    }
    services.console = [this](const QString &line) { consoleLines.append(line); };
    controller = std::make_unique<AudioPlayerController>(
        std::make_unique<FakeLibraryProvider>(std::move(library)), std::move(services));
}

QString previewAudioPath(const QString &root, const Track &track)
{
    return QDir(root).filePath(QStringLiteral("PreviewAudio/%1.%2")
                                   .arg(track.resourceName().value_or(QString()),
                                        track.fileExtension().value_or(QString())));
}

QString FakePlaybackRig::pathFor(const Track &track) const
{
    return previewAudioPath(folder.path(), track);
}

void FakePlaybackRig::removeFile(const Track &track)
{
    QFile::remove(pathFor(track));
}
