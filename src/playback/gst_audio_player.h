#pragma once

#include "playback/audio_player.h"

#include <memory>

class GstPlaybackPipeline;

// One track of a GStreamer pipeline. A player usually owns its pipeline alone; after a gapless
// transition the next track's player takes over the pipeline still sounding, and the old
// player, whose track has ended, lets go of it when it is released. The last player to go
// sets the pipeline to NULL.
class GstAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit GstAudioPlayer(std::shared_ptr<GstPlaybackPipeline> pipeline);
    ~GstAudioPlayer() override;

    void prepareToPlay() override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    double duration() const override;
    double currentTime() const override;
    void setVolume(float volume) override;

    const std::shared_ptr<GstPlaybackPipeline> &pipeline() const { return m_pipeline; }

private:
    std::shared_ptr<GstPlaybackPipeline> m_pipeline;
    quint64 m_trackSerial;
};
