#include "playback/system_playback.h"

#include "library/local_library_provider.h"
#include "playback/mpris_service.h"

void initializePlaybackBackend()
{
}

std::unique_ptr<AudioPlayerController> makeSystemAudioPlayerController(QObject *parent)
{
    PlaybackServices services;
    MprisService::addTo(services);
    return std::make_unique<AudioPlayerController>(std::make_unique<LocalLibraryProvider>(),
                                                   std::move(services), parent);
}
