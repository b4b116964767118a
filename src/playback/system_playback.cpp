#include "playback/system_playback.h"

#include "library/local_library_provider.h"
#include "playback/gst_audio_output.h"
#include "playback/mpris_service.h"

void initializePlaybackBackend()
{
    GstAudioOutput::initializeBackend();
}

std::unique_ptr<AudioPlayerController> makeSystemAudioPlayerController(QObject *parent)
{
    PlaybackServices services;
    services.audioOutput = std::make_unique<GstAudioOutput>();
    MprisService::addTo(services);
    return std::make_unique<AudioPlayerController>(std::make_unique<LocalLibraryProvider>(),
                                                   std::move(services), parent);
}
