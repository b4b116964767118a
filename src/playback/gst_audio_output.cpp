#include "playback/gst_audio_output.h"

#include "playback/gst_audio_player.h"
#include "playback/gst_pipeline.h"

#include <gst/gst.h>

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
                                          "autodetect", "pulseaudio"};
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
    if (auto running = m_newestPipeline.lock();
        running && running->hasUnclaimedTrack() && running->currentFile() == filePath) {
        running->claimTrack();
        return std::make_unique<GstAudioPlayer>(running);
    }
    QString error;
    std::shared_ptr<GstPlaybackPipeline> pipeline = GstPlaybackPipeline::open(filePath, &error);
    if (!pipeline)
        return AudioOpenError{error};
    m_newestPipeline = pipeline;
    return std::make_unique<GstAudioPlayer>(pipeline);
}

void GstAudioOutput::setUpcomingFile(const QString &filePath)
{
    if (auto pipeline = m_newestPipeline.lock())
        pipeline->setUpcomingFile(filePath);
}
