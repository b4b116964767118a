#include "playback/gst_audio_player.h"

#include "playback/gst_pipeline.h"

GstAudioPlayer::GstAudioPlayer(std::shared_ptr<GstPlaybackPipeline> pipeline, Reopen reopen)
    : m_reopen(std::move(reopen))
{
    adopt(std::move(pipeline));
}

GstAudioPlayer::~GstAudioPlayer()
{
    if (m_pipeline && owns()) {
        m_pipeline->setOwner(nullptr);
        // The controller lets go of a sounding player only for another track: that sound
        // ramps out rather than stopping dead. The pipeline keeps itself alive for the ramp.
        if (m_pipeline.use_count() == 1 && m_pipeline->isPlaying()) {
            GstPlaybackPipeline *pipeline = m_pipeline.get();
            pipeline->fadeOutAndRelease(std::move(m_pipeline));
        }
    }
}

void GstAudioPlayer::adopt(std::shared_ptr<GstPlaybackPipeline> pipeline)
{
    if (m_pipeline)
        disconnect(m_pipeline.get(), nullptr, this, nullptr);
    m_pipeline = std::move(pipeline);
    m_file = m_pipeline->currentFile();
    m_trackSerial = m_pipeline->trackSerial();
    m_pipeline->setOwner(this);
    connect(m_pipeline.get(), &GstPlaybackPipeline::trackEnded, this,
            [this](quint64 serial, bool successfully) {
                // The serial has moved on by now when the pipeline went on to the next file.
                if (serial == m_trackSerial && m_pipeline->owner() == this)
                    Q_EMIT finishedPlaying(successfully);
            });
    connect(m_pipeline.get(), &GstPlaybackPipeline::outputLost, this,
            [this](const QString &reason) {
                if (owns())
                    Q_EMIT outputLost(reason);
            });
}

bool GstAudioPlayer::owns() const
{
    // A later player took the pipeline over for the next track; this one's track is over.
    return m_pipeline->owner() == this && m_pipeline->trackSerial() == m_trackSerial;
}

void GstAudioPlayer::prepareToPlay()
{
    // Opening already prerolled the pipeline.
}

void GstAudioPlayer::play()
{
    if (!owns())
        return;
    if (m_pipeline->hasLostOutput()) {
        if (!m_reopen)
            return;
        const double position = m_pipeline->position();
        std::shared_ptr<GstPlaybackPipeline> fresh = m_reopen(m_file);
        if (!fresh)
            return; // still no output; stay silent and say so through isPlaying()
        adopt(std::move(fresh));
        m_pipeline->setVolume(m_volume);
        if (position > 0)
            m_pipeline->seekTo(position);
    }
    m_pipeline->play();
}

void GstAudioPlayer::pause()
{
    if (owns())
        m_pipeline->pause();
}

bool GstAudioPlayer::isPlaying() const
{
    return owns() && m_pipeline->isPlaying();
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
    m_volume = volume;
    if (owns())
        m_pipeline->setVolume(volume);
}

bool GstAudioPlayer::hasLostOutput() const
{
    return m_pipeline->hasLostOutput();
}
