#pragma once
// Collects what the player writes under its logging category (solvane.playback) while it
// lives, and passes every message on as before. One at a time.

#include <QStringList>

class PlaybackLogCapture
{
public:
    PlaybackLogCapture();
    ~PlaybackLogCapture();
    PlaybackLogCapture(const PlaybackLogCapture &) = delete;
    PlaybackLogCapture &operator=(const PlaybackLogCapture &) = delete;

    const QStringList &lines() const;
    void clear();
};
