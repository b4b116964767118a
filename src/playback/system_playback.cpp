#include "playback/system_playback.h"

#include "library/local_library_provider.h"

void initializePlaybackBackend()
{
}

std::unique_ptr<AudioPlayerController> makeSystemAudioPlayerController(QObject *parent)
{
    PlaybackServices services;
    return std::make_unique<AudioPlayerController>(std::make_unique<LocalLibraryProvider>(),
                                                   std::move(services), parent);
}
