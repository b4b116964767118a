#include "gst_playback_rig.h"

#include "audio_fixtures.h"
#include "playback/gst_audio_output.h"

#include <QDir>
#include <QTimer>

GstPlaybackRig::GstPlaybackRig(std::map<Mood, QList<Track>> library, double seconds,
                               const std::function<void(PlaybackServices &)> &desktop)
{
    GstAudioOutput::initializeBackend();
    QDir(folder.path()).mkpath(QStringLiteral("PreviewAudio"));
    int frequency = 330;
    for (const auto &[mood, tracks] : library) {
        for (const Track &track : tracks) {
            if (track.resourceName() && track.fileExtension())
                m_valid = AudioFixtures::writeTone(pathFor(track), seconds, frequency) && m_valid;
        }
        frequency += 110;
    }
    PlaybackServices services;
    services.resources = ResourceLocator(folder.path());
    services.audioOutput = std::make_unique<GstAudioOutput>();
    if (desktop) {
        desktop(services);
    } else {
        auto remote = std::make_unique<RecordingRemoteCommands>();
        remoteCommands = remote.get();
        services.remoteCommands = std::move(remote);
    }
    services.console = [this](const QString &line) { consoleLines.append(line); };
    controller = std::make_unique<AudioPlayerController>(
        std::make_unique<FakeLibraryProvider>(std::move(library)), std::move(services));
}

QString GstPlaybackRig::pathFor(const Track &track) const
{
    return previewAudioPath(folder.path(), track);
}

void GstPlaybackRig::watchPositions()
{
    if (m_watchingPositions)
        return;
    m_watchingPositions = true;
    AudioPlayerController *watched = controller.get();
    QObject::connect(watched, &AudioPlayerController::objectWillChange, watched, [this, watched] {
        QTimer::singleShot(0, watched, [this, watched] {
            const QString shown = watched->playlistPositionText();
            if (m_shownPositionCount > 0 && m_lastShownPosition == shown)
                return;
            m_lastShownPosition = shown;
            ++m_shownPositionCount;
            if (m_shownPositions.size() < 64)
                m_shownPositions.append(shown);
        });
    });
}

const QStringList &GstPlaybackRig::shownPositions()
{
    watchPositions();
    return m_shownPositions;
}

const int &GstPlaybackRig::shownPositionCount()
{
    watchPositions();
    return m_shownPositionCount;
}
