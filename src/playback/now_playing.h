#pragma once

#include "library/mood.h"

#include <QImage>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// What the desktop is told is playing, rebuilt whole on every update.
struct NowPlayingInfo
{
    QUuid trackId;
    Mood mood = Mood::focus;
    QString title;
    QString albumTitle;
    QString artist;
    double playbackDuration = 0.0;  // seconds, as the player reports them
    double elapsedPlaybackTime = 0.0;
    double playbackRate = 0.0;      // 1.0 playing, 0.0 not
    // The cover, when one was found, and the name it was loaded under ("focus-03").
    std::optional<QImage> artwork;
    QString artworkName;

    friend bool operator==(const NowPlayingInfo &, const NowPlayingInfo &) = default;
};

// The desktop's now-playing display. std::nullopt clears it.
class NowPlayingPublishing
{
public:
    virtual ~NowPlayingPublishing() = default;
    virtual void setNowPlayingInfo(const std::optional<NowPlayingInfo> &info) = 0;
};

// The desktop's media commands. Each handler is called on the main thread's behalf and must
// return at once; the controller's handlers only post their work.
struct RemoteCommandHandlers
{
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> togglePlayPause;
    // Read when the desktop asks; the controller's current output volume.
    std::function<double()> volume;
};

class RemoteCommandCentering
{
public:
    virtual ~RemoteCommandCentering() = default;
    // Called once per run; the commands stay registered until the process ends.
    virtual void registerCommands(const RemoteCommandHandlers &handlers) = 0;
};
