#pragma once

#include "playback/audio_player_controller.h"

#include <memory>

// Loads the audio backend once, early, so the first track does not pay for it.
void initializePlaybackBackend();

// The controller of the running application: the shipped library, shuffled for this launch,
// with this desktop's audio output and media integration.
std::unique_ptr<AudioPlayerController> makeSystemAudioPlayerController(QObject *parent = nullptr);
