#pragma once
// A PulseAudio server of a test's own, with a null sink named "nullsink" and the stream
// restore module a desktop runs, so that a test can kill and restart it, or set a stream's
// volume, without touching the session's server that other tests listen to. start() points
// this process (and the children it starts, parec and pactl) at it through PULSE_SERVER.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class PrivatePulseServer
{
public:
    PrivatePulseServer();
    ~PrivatePulseServer();

    // Starts the server (again, after kill()) and waits until it answers; false if it did not.
    bool start();
    // Ends it at once, as a crash would.
    void kill();

    // pactl against this server; its standard output, empty if it failed.
    QString pactl(const QStringList &arguments) const;
    // Index and volume (percent of the first channel) of every playing stream.
    QList<QPair<int, int>> sinkInputVolumes() const;

    struct SinkInput
    {
        int index = -1;
        // Percent of the first channel, -1 if the listing gave none.
        int volumePercent = -1;
        // Held by its client: a paused GStreamer sink corks its stream.
        bool corked = false;
    };
    // Every stream the server plays or holds, as pactl lists them.
    QList<SinkInput> sinkInputs() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_previousServer;
};
