#include "playback/gst_audio_output.h"

#include "playback/gst_audio_player.h"
#include "playback/gst_pipeline.h"

#include <QFile>
#include <QFileInfo>

#include <gst/gst.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

GstAudioOutput::GstAudioOutput()
{
    // Normally done already, right after the tray icon is up; here it only makes sure.
    initializeBackend();
}

GstAudioOutput::~GstAudioOutput() = default;

void GstAudioOutput::initializeBackend()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // Loading a plugin maps its library and runs its set-up; doing it now keeps that out of
    // the first click.
    static const char *const plugins[] = {"coreelements", "playback", "typefindfunctions",
                                          "isomp4", "audioparsers", "faad",
                                          "audioconvert", "audioresample", "volume",
                                          "pulseaudio"};
    for (const char *name : plugins) {
        if (GstPlugin *plugin = gst_plugin_load_by_name(name))
            gst_object_unref(plugin);
    }
    // GStreamer ranks the libav AAC decoder first, but its plugin maps all of FFmpeg (its
    // filters bring speech synthesis, SVG and crypto libraries): about 30 MB more resident
    // for the whole run. faad decodes AAC-LC just as well; libav stays the fallback.
    if (GstPluginFeature *faad = gst_registry_lookup_feature(gst_registry_get(), "faad")) {
        gst_plugin_feature_set_rank(faad, GST_RANK_PRIMARY + 1);
        gst_object_unref(faad);
    }
}

AudioOpenResult GstAudioOutput::openPlayer(const QString &filePath)
{
    // The track that the running pipeline went on to by itself is taken over, unless that
    // pipeline's output has failed: a new one then looks for a working output again.
    if (auto running = m_newestPipeline->lock(); running && running->hasUnclaimedTrack()
        && !running->hasLostOutput() && running->currentFile() == filePath) {
        running->claimTrack();
        return std::make_unique<GstAudioPlayer>(running, reopener());
    }
    // GStreamer's file source says only that it could not open the resource; the system's
    // reason (no permission, an I/O error) is what the user can act on.
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        return AudioOpenError{QStringLiteral("Cannot read %1: %2")
                                  .arg(QFileInfo(filePath).fileName(),
                                       QString::fromLocal8Bit(std::strerror(reason)))};
    }
    ::close(fd);
    QString error;
    std::shared_ptr<GstPlaybackPipeline> pipeline =
        GstPlaybackPipeline::open(filePath, &error, *m_gain);
    if (!pipeline)
        return AudioOpenError{error};
    *m_newestPipeline = pipeline;
    return std::make_unique<GstAudioPlayer>(pipeline, reopener());
}

GstAudioPlayer::Reopen GstAudioOutput::reopener() const
{
    // Shared, not captured by reference: a player may outlive this output.
    return [newest = m_newestPipeline, gain = m_gain](const QString &filePath) {
        QString error;
        std::shared_ptr<GstPlaybackPipeline> pipeline =
            GstPlaybackPipeline::open(filePath, &error, *gain);
        if (pipeline)
            *newest = pipeline;
        return pipeline;
    };
}

void GstAudioOutput::setVolume(float volume)
{
    *m_gain = volume;
}

void GstAudioOutput::setUpcomingFile(const QString &filePath)
{
    if (auto pipeline = m_newestPipeline->lock()) {
        pipeline->setUpcomingFile(filePath);
        // Nothing is to follow: a track that the pipeline went on to by itself and that no
        // player has taken over must not sound on with nobody to pause it.
        if (filePath.isEmpty() && pipeline->hasUnclaimedTrack())
            pipeline->pause();
    }
}
