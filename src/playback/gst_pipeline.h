#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class GstBurstFeed;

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
    // `gain` is the level from the first sample on, the prerolled ones included.
    static std::shared_ptr<GstPlaybackPipeline> open(const QString &filePath, QString *error,
                                                     double gain, int prerollTimeoutMs = 2000);
    static std::shared_ptr<GstPlaybackPipeline> open(const QString &filePath, QString *error,
                                                     int prerollTimeoutMs = 2000)
    {
        return open(filePath, error, 1.0, prerollTimeoutMs);
    }
    ~GstPlaybackPipeline() override;

    // The file of the track now playing, and its serial.
    const QString &currentFile() const { return m_currentFile; }
    quint64 trackSerial() const { return m_trackSerial; }
    // A track started gaplessly and no player has taken it over yet.
    bool hasUnclaimedTrack() const { return m_trackUnclaimed; }
    void claimTrack() { m_trackUnclaimed = false; }

    // The file to queue at about-to-finish; empty for none.
    void setUpcomingFile(const QString &filePath);

    // Pause and resume ramp the level (pause takes effect once the ramp is heard); a pipeline
    // started right after a switch waits for the old one's ramp.
    void play();
    void pause();
    // A user's switch away from this pipeline: ramp out, then let go of `self`, the last
    // reference, from the event loop.
    void fadeOutAndRelease(std::shared_ptr<GstPlaybackPipeline> self);
    // Moves within the current track; used when a track is opened again after a lost output.
    void seekTo(double seconds);
    // Playing and not yet at the end of the current track.
    bool isPlaying() const { return m_wantPlaying && !m_atEnd; }
    // The audio sink failed (the server went away); this pipeline can play no more.
    bool hasLostOutput() const { return m_outputLost; }

    // The player that answers for this pipeline now; other players leave it alone.
    const void *owner() const { return m_owner; }
    void setOwner(const void *owner) { m_owner = owner; }
    double duration() const;
    double position() const;
    void setVolume(double volume);
    // The playbin itself, for probes that watch what reaches the sink.
    GstElement *element() const { return m_playbin; }

    // Pipelines alive in this process, for tests and benchmarks that look for leaks.
    static int liveCount() { return s_livePipelines.load(std::memory_order_relaxed); }
    // Elements ever placed inside one of our pipelines that still exist (decoders, demuxers,
    // sinks; the pipelines themselves not counted).
    static int liveElementCount() { return s_liveElements.load(std::memory_order_relaxed); }

Q_SIGNALS:
    // The track with this serial is over: end of stream, an error, or the next file began.
    void trackEnded(quint64 serial, bool successfully);
    // The audio output failed while this pipeline played or was paused.
    void outputLost(const QString &reason);

private:
    GstPlaybackPipeline(GstElement *playbin, QString filePath);
    // Our audio sink bin: the gain, then the first output that answers. Null with *error set
    // when none does.
    static GstElement *makeAudioSink(QString *error, GstElement **volume);
    void watchGain();
    static GstPadProbeReturn onGainData(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    void rampGain(double from, double to);
    void holdGain(double level);
    double gainLevel() const;
    bool rampHeard() const;
    void watchRamp(std::function<void()> done);
    void watchSinkPad(GstPad *pad);
    static GstPadProbeReturn onSinkPadData(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    bool preroll(int timeoutMs, QString *error);
    // Every state change after preroll goes through here, for the decoder feed's sake.
    void setPlaybinState(GstState state);
    void attachBus();
    void handleMessage(GstMessage *message);
    // The file a warning or error is about. Main thread, while the message is held.
    QString fileOf(GstMessage *message) const;

    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    static void onAboutToFinish(GstElement *playbin, gpointer self);
    static void onElementSetup(GstElement *playbin, GstElement *element, gpointer self);
    static void onDeepElementAdded(GstBin *playbin, GstBin *bin, GstElement *element, gpointer);
    static gint onAutoplugSelect(GstElement *decodebin, GstPad *pad, GstCaps *caps,
                                 GstElementFactory *factory, gpointer self);

    GstElement *m_playbin;
    QString m_currentFile;
    quint64 m_trackSerial = 0;
    bool m_trackUnclaimed = false;
    bool m_wantPlaying = false;
    // Set at the first end of stream or error; later messages are ignored.
    bool m_atEnd = false;
    // An error ended it: it is not played again.
    bool m_failed = false;
    // The error came from the audio sink.
    bool m_outputLost = false;
    double m_lostAt = 0.0;
    mutable double m_lastPosition = 0.0;
    // The current file's length, once playbin has told it.
    mutable double m_knownDuration = 0.0;
    // It ran into a withdrawn file, which was not heard; playing again starts our own file.
    bool m_playedIntoWithdrawn = false;
    const void *m_owner = nullptr;
    // Owned by playbin; valid as long as m_playbin.
    GstElement *m_sinkBin = nullptr;
    GstElement *m_volume = nullptr;
    GstControlSource *m_gainControl = nullptr;
    bool m_gainBound = false;
    double m_gain = 1.0;
    // Stream time at the gain, from the streaming thread.
    std::atomic<GstClockTime> m_gainTime{0};
    GstClockTime m_rampEnd = 0;
    quint64 m_rampSerial = 0;
    bool m_rampingOut = false;
    bool m_pausedByRamp = false;
    std::shared_ptr<GstPlaybackPipeline> m_selfHold;
    bool m_releasing = false;
    // Until when a pipeline switched away from is still ramping out.
    static QDeadlineTimer s_fadingUntil;
    static std::atomic<int> s_livePipelines;
    static std::atomic<int> s_liveElements;

    // Set by the streaming thread when a new stream reaches the sink, cleared by its first
    // buffer. Until then the sink may still hold the old track's segment, and a position
    // asked for would be the old track's.
    std::atomic<bool> m_streamWithoutData{false};
    // Set on a streaming thread when a picture stream was left undecoded.
    std::atomic<bool> m_skippedPictureStream{false};
    // The upcoming file was withdrawn after playbin took it; set on the main thread, turned
    // into m_silencingStream by the streaming thread when that file's stream begins.
    std::atomic<bool> m_queuedWithdrawn{false};
    std::atomic<bool> m_silencingStream{false};
    GstPad *m_sinkPad = nullptr;
    gulong m_sinkProbe = 0;
    std::unique_ptr<GstBurstFeed> m_feed;

    // Shared with the streaming thread that runs about-to-finish.
    std::mutex m_upcomingMutex;
    QString m_upcomingFile;
    QString m_queuedFile;
};
