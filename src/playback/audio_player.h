#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

// One opened track file. Releasing the object silences it. It reports the end of its track
// with finishedPlaying(), always on the main thread.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    virtual void prepareToPlay() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    // Seconds; 0 while unknown.
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    virtual void setVolume(float volume) = 0;
    // The audio output went away under this player. play() tries to open it again, at the
    // same place in the track; until that works the player stays silent.
    virtual bool hasLostOutput() const { return false; }

Q_SIGNALS:
    void finishedPlaying(bool successfully);
    // The output failed while this player held it; the track is not over.
    void outputLost(const QString &reason);
};

// Why a file could not become a player, in the backend's own words.
struct AudioOpenError
{
    QString description;
};

using AudioOpenResult = std::variant<std::unique_ptr<AudioPlayer>, AudioOpenError>;

// Makes players from files. The controller owns its one output.
class AudioOutputting
{
public:
    virtual ~AudioOutputting() = default;
    // False while the backend is still loading (off the main thread); openPlayer() waits for
    // it to be ready.
    virtual bool isReady() const { return true; }
    // Runs onReady on the main thread once isReady() holds, at once when it does already. A
    // later call replaces one still waiting.
    virtual void callWhenReady(std::function<void()> onReady) { onReady(); }
    virtual AudioOpenResult openPlayer(const QString &filePath) = 0;
    // The file that should follow the current one, so that the backend can start it without a
    // gap; an empty path when there is none. A later openPlayer() for that file may take over
    // the sound already running.
    virtual void setUpcomingFile(const QString &filePath) { Q_UNUSED(filePath); }
    // The volume that players made from now on start at, before their first sound.
    virtual void setVolume(float volume) { Q_UNUSED(volume); }
};
