#pragma once

#include "playback/audio_player.h"
#include "playback/gst_audio_player.h"

#include <memory>

class GstPlaybackPipeline;

// The controller's audio output on GStreamer: one playbin per opened file, played through the
// first audio output that answers (PulseAudio, PipeWire, ALSA). The upcoming file is handed to the newest pipeline, which runs into it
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
    void setVolume(float volume) override;

private:
    GstAudioPlayer::Reopen reopener() const;

    // Shared with the players' reopen function, which may outlive this output.
    std::shared_ptr<double> m_gain = std::make_shared<double>(1.0);
    std::shared_ptr<std::weak_ptr<GstPlaybackPipeline>> m_newestPipeline =
        std::make_shared<std::weak_ptr<GstPlaybackPipeline>>();
};
