#pragma once

#include <QObject>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <mutex>

// One playbin, audio only, prerolled from a file. It can run the following file into the
// same stream without a gap: the file given by setUpcomingFile() is queued when playbin is
// about to finish, and when that stream starts the old track is reported as ended. Each
// track the pipeline plays gets a new serial, so that players bound to an earlier track can
// tell that their track is over.
//
// GStreamer calls in on its streaming threads; the bus sync handler and the about-to-finish
// callback do only what must happen there and post everything else to the main thread.
class GstPlaybackPipeline : public QObject
{
    Q_OBJECT
public:
    // Builds and prerolls the pipeline, waiting at most prerollTimeoutMs. On failure returns
    // null and sets *error to GStreamer's message.
    static std::shared_ptr<GstPlaybackPipeline> open(const QString &filePath, QString *error,
                                                     int prerollTimeoutMs = 2000);
    ~GstPlaybackPipeline() override;

    // The file of the track now playing, and its serial.
    const QString &currentFile() const { return m_currentFile; }
    quint64 trackSerial() const { return m_trackSerial; }
    // A track started gaplessly and no player has taken it over yet.
    bool hasUnclaimedTrack() const { return m_trackUnclaimed; }
    void claimTrack() { m_trackUnclaimed = false; }

    // The file to queue at about-to-finish; empty for none.
    void setUpcomingFile(const QString &filePath);

    void play();
    void pause();
    // Playing and not yet at the end of the current track.
    bool isPlaying() const { return m_wantPlaying && !m_atEnd; }
    double duration() const;
    double position() const;
    void setVolume(double volume);
    // The playbin itself, for probes that watch what reaches the sink.
    GstElement *element() const { return m_playbin; }

Q_SIGNALS:
    // The track with this serial is over: end of stream, an error, or the next file began.
    void trackEnded(quint64 serial, bool successfully);

private:
    GstPlaybackPipeline(GstElement *playbin, QString filePath);
    void watchSinkPad(GstPad *pad);
    static GstPadProbeReturn onSinkPadData(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    bool preroll(int timeoutMs, QString *error);
    void attachBus();
    void handleMessage(GstMessage *message);

    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    static void onAboutToFinish(GstElement *playbin, gpointer self);
    static void onElementSetup(GstElement *playbin, GstElement *element, gpointer self);
    static gint onAutoplugSelect(GstElement *decodebin, GstPad *pad, GstCaps *caps,
                                 GstElementFactory *factory, gpointer self);

    GstElement *m_playbin;
    QString m_currentFile;
    quint64 m_trackSerial = 0;
    bool m_trackUnclaimed = false;
    bool m_wantPlaying = false;
    bool m_atEnd = false;

    // Set by the streaming thread when a new stream reaches the sink, cleared by its first
    // buffer. Until then the sink may still hold the old track's segment, and a position
    // asked for would be the old track's.
    std::atomic<bool> m_streamWithoutData{false};
    // Set on a streaming thread when a picture stream was left undecoded.
    std::atomic<bool> m_skippedPictureStream{false};
    GstPad *m_sinkPad = nullptr;
    gulong m_sinkProbe = 0;

    // Shared with the streaming thread that runs about-to-finish.
    std::mutex m_upcomingMutex;
    QString m_upcomingFile;
    QString m_queuedFile;
};
