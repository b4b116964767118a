#include "playback/gst_audio_player.h"

#include "playback/gst_pipeline.h"

GstAudioPlayer::GstAudioPlayer(std::shared_ptr<GstPlaybackPipeline> pipeline)
    : m_pipeline(std::move(pipeline)), m_trackSerial(m_pipeline->trackSerial())
{
    connect(m_pipeline.get(), &GstPlaybackPipeline::trackEnded, this,
            [this](quint64 serial, bool successfully) {
                if (serial == m_trackSerial)
                    Q_EMIT finishedPlaying(successfully);
            });
}

GstAudioPlayer::~GstAudioPlayer() = default;

void GstAudioPlayer::prepareToPlay()
{
    // Opening already prerolled the pipeline.
}

void GstAudioPlayer::play()
{
    m_pipeline->play();
}

void GstAudioPlayer::pause()
{
    m_pipeline->pause();
}

bool GstAudioPlayer::isPlaying() const
{
    return m_pipeline->trackSerial() == m_trackSerial && m_pipeline->isPlaying();
}

double GstAudioPlayer::duration() const
{
    return m_pipeline->duration();
}

double GstAudioPlayer::currentTime() const
{
    return m_pipeline->position();
}

void GstAudioPlayer::setVolume(float volume)
{
    m_pipeline->setVolume(volume);
}
