#pragma once

#include "playback/audio_player.h"

#include <memory>

class GstPlaybackPipeline;

// The controller's audio output on GStreamer: one playbin per opened file, played through
// autoaudiosink. The upcoming file is handed to the newest pipeline, which runs into it
// without a gap; opening that file afterwards adopts the pipeline already sounding instead
// of building a new one.
class GstAudioOutput : public AudioOutputting
{
public:
    GstAudioOutput();
    ~GstAudioOutput() override;

    // gst_init, then the plugins a track needs loaded, so that the first start is quick.
    static void initializeBackend();

    AudioOpenResult openPlayer(const QString &filePath) override;
    void setUpcomingFile(const QString &filePath) override;

private:
    std::weak_ptr<GstPlaybackPipeline> m_newestPipeline;
};
