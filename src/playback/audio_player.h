#pragma once

#include <QObject>
#include <QString>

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

Q_SIGNALS:
    void finishedPlaying(bool successfully);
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
    virtual AudioOpenResult openPlayer(const QString &filePath) = 0;
    // The file that should follow the current one, so that the backend can start it without a
    // gap; an empty path when there is none. A later openPlayer() for that file may take over
    // the sound already running.
    virtual void setUpcomingFile(const QString &filePath) { Q_UNUSED(filePath); }
};
