#pragma once

#include "playback/audio_player_controller.h"

#include <memory>

// Starts loading the audio backend (its initialisation and the plugins a track needs) on a
// thread of its own and returns at once, so that nothing on screen waits for it. Call it on the
// main thread, as early as possible; later calls do nothing.
void initializePlaybackBackend();

// Whether the backend has finished loading. Main thread only.
bool isPlaybackBackendReady();

// The controller of the running application: the shipped library, shuffled for this launch,
// with this desktop's audio output and media integration. It may be made before the backend is
// ready (loading starts then if it has not): a track asked for in the meantime starts once it is.
std::unique_ptr<AudioPlayerController> makeSystemAudioPlayerController(QObject *parent = nullptr);
