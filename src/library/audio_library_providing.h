#pragma once

#include "library/track.h"

#include <QList>

// Where the playback controller gets a mode's tracks. Both calls are queries.
class AudioLibraryProviding
{
public:
    virtual ~AudioLibraryProviding() = default;
    // The tracks to play, in playing order.
    virtual QList<Track> playlistTracks(Mood mood) const = 0;
    // The rows to list for the mode.
    virtual QList<Track> playlistEntries(Mood mood) const = 0;
};
