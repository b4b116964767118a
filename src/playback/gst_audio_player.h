#pragma once

#include "playback/audio_player.h"

#include <functional>
#include <memory>

class GstPlaybackPipeline;

// One track of a GStreamer pipeline. A player usually owns its pipeline alone; after a gapless
// transition the next track's player takes over the pipeline still sounding, and the old
// player, whose track has ended, no longer answers for it: it reports itself not playing and
// leaves play and pause to the new owner. The last player to go sets the pipeline to NULL.
//
// When the audio output fails under it, the player keeps its file and position, and play()
// opens the file again (through `reopen`) and continues there.
class GstAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    using Reopen = std::function<std::shared_ptr<GstPlaybackPipeline>(const QString &filePath)>;

    GstAudioPlayer(std::shared_ptr<GstPlaybackPipeline> pipeline, Reopen reopen = {});
    ~GstAudioPlayer() override;

    void prepareToPlay() override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    double duration() const override;
    double currentTime() const override;
    void setVolume(float volume) override;
    bool hasLostOutput() const override;

    const std::shared_ptr<GstPlaybackPipeline> &pipeline() const { return m_pipeline; }

private:
    void adopt(std::shared_ptr<GstPlaybackPipeline> pipeline);
    bool owns() const;

    std::shared_ptr<GstPlaybackPipeline> m_pipeline;
    Reopen m_reopen;
    QString m_file;
    quint64 m_trackSerial = 0;
    float m_volume = 1.0f;
};
