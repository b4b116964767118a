#include "playback/gst_pipeline.h"

#include "playback/gst_seam_closer.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <cstring>
#include <utility>

namespace {
// playbin's GstPlayFlags: audio only, with GStreamer's own volume element so that volume
// changes are exact and immediate on any sink.
constexpr guint k_playFlagAudio = 0x2;
constexpr guint k_playFlagSoftVolume = 0x10;
// decodebin's GstAutoplugSelectResult, which GStreamer does not install as a public header.
constexpr gint k_autoplugTry = 0;
constexpr gint k_autoplugSkip = 2;

QString uriForFile(const QString &filePath)
{
    gchar *uri = gst_filename_to_uri(QFileInfo(filePath).absoluteFilePath().toUtf8().constData(),
                                     nullptr);
    QString result = QString::fromUtf8(uri);
    g_free(uri);
    return result;
}

const QString k_noAudioStream = QStringLiteral("No playable audio stream in the file");

bool isMissingDecoder(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const bool missing = error
        && (g_error_matches(error, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN)
            || g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND));
    g_clear_error(&error);
    return missing;
}

QString errorText(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("Unknown error");
    g_clear_error(&error);
    return text;
}
} // namespace

std::shared_ptr<GstPlaybackPipeline> GstPlaybackPipeline::open(const QString &filePath,
                                                              QString *error,
                                                              int prerollTimeoutMs)
{
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!playbin || !sink) {
        if (playbin)
            gst_object_unref(playbin);
        if (sink)
            gst_object_unref(sink);
        *error = QStringLiteral("GStreamer's playbin or autoaudiosink is not installed");
        return nullptr;
    }
    // A file with a video stream must not make playbin look for a video output of its own:
    // some of those (DirectFB) crash without a display.
    g_object_set(playbin, "video-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
    g_object_set(playbin, "flags", k_playFlagAudio | k_playFlagSoftVolume, "audio-sink", sink,
                 "uri", uriForFile(filePath).toUtf8().constData(), nullptr);

    std::shared_ptr<GstPlaybackPipeline> pipeline(new GstPlaybackPipeline(playbin, filePath));
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    GstSeamCloser::attach(sinkPad);
    pipeline->watchSinkPad(sinkPad);
    gst_object_unref(sinkPad);
    if (!pipeline->preroll(prerollTimeoutMs, error))
        return nullptr; // the destructor sets it to NULL at once
    pipeline->attachBus();
    return pipeline;
}

GstPlaybackPipeline::GstPlaybackPipeline(GstElement *playbin, QString filePath)
    : m_playbin(GST_ELEMENT(gst_object_ref_sink(playbin))), m_currentFile(std::move(filePath))
{
    g_signal_connect(m_playbin, "about-to-finish", G_CALLBACK(&GstPlaybackPipeline::onAboutToFinish),
                     this);
    g_signal_connect(m_playbin, "element-setup", G_CALLBACK(&GstPlaybackPipeline::onElementSetup),
                     this);
}

GstPlaybackPipeline::~GstPlaybackPipeline()
{
    g_signal_handlers_disconnect_by_data(m_playbin, this);
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    // No streaming thread runs any more, so the probe cannot be inside its callback.
    if (m_sinkPad) {
        gst_pad_remove_probe(m_sinkPad, m_sinkProbe);
        gst_object_unref(m_sinkPad);
    }
    gst_object_unref(m_playbin);
}

void GstPlaybackPipeline::watchSinkPad(GstPad *pad)
{
    m_sinkPad = GST_PAD(gst_object_ref(pad));
    m_sinkProbe = gst_pad_add_probe(
        pad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST
                        | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        &GstPlaybackPipeline::onSinkPadData, this, nullptr);
}

GstPadProbeReturn GstPlaybackPipeline::onSinkPadData(GstPad *, GstPadProbeInfo *info,
                                                     gpointer self)
{
    // Streaming thread. Data flows in order: by the time a buffer gets here, the sink has
    // taken in every event before it, the new segment included.
    auto *pipeline = static_cast<GstPlaybackPipeline *>(self);
    if (info->type & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST))
        pipeline->m_streamWithoutData.store(false, std::memory_order_release);
    else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
             event && GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START)
        pipeline->m_streamWithoutData.store(true, std::memory_order_release);
    return GST_PAD_PROBE_OK;
}

void GstPlaybackPipeline::onElementSetup(GstElement *, GstElement *element, gpointer self)
{
    // Any thread that builds a part of the pipeline. Only decodebin chooses decoders; the
    // uridecodebin around it forwards the same choice, so one handler per choice is enough.
    GstElementFactory *factory = gst_element_get_factory(element);
    if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "decodebin") == 0)
        g_signal_connect(element, "autoplug-select",
                         G_CALLBACK(&GstPlaybackPipeline::onAutoplugSelect), self);
}

gint GstPlaybackPipeline::onAutoplugSelect(GstElement *, GstPad *, GstCaps *,
                                           GstElementFactory *factory, gpointer self)
{
    // Without the video flag playbin still decodes every picture stream and throws the frames
    // away. That costs CPU for nothing, and tearing down a video decoder in the middle of its
    // drain has crashed libav's. Such a stream is left undecoded instead.
    const gchar *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass && strstr(klass, "Decoder") && (strstr(klass, "Video") || strstr(klass, "Image"))) {
        static_cast<GstPlaybackPipeline *>(self)->m_skippedPictureStream.store(
            true, std::memory_order_release);
        return k_autoplugSkip;
    }
    return k_autoplugTry;
}

bool GstPlaybackPipeline::preroll(int timeoutMs, QString *error)
{
    // The caller waits here, on the main thread, so the wait is bounded: a file that neither
    // prerolls nor fails (a truncated MP4 can do that) must not freeze the interface.
    QDeadlineTimer deadline(timeoutMs);
    GstBus *bus = gst_element_get_bus(m_playbin);
    bool ready = false;
    const GstStateChangeReturn change = gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL)
        ready = true;
    while (!ready) {
        const auto filter = GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE);
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, GstClockTime(deadline.remainingTime()) * GST_MSECOND, filter);
        if (!message) {
            *error = QStringLiteral("Timed out after %1 ms waiting for the file to open")
                         .arg(timeoutMs);
            break;
        }
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            // No plug-in is missing when it was the picture decoder we turned down.
            const bool onlyPictures = isMissingDecoder(message)
                && m_skippedPictureStream.load(std::memory_order_acquire);
            *error = onlyPictures ? k_noAudioStream : errorText(message);
        } else if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin)) {
            ready = true;
        }
        gst_message_unref(message);
        if (!error->isEmpty())
            break;
    }
    gst_object_unref(bus);
    if (!ready)
        return false;

    gint audioStreams = 0;
    g_object_get(m_playbin, "n-audio", &audioStreams, nullptr);
    if (audioStreams <= 0) {
        *error = k_noAudioStream;
        return false;
    }
    return true;
}

void GstPlaybackPipeline::attachBus()
{
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, &GstPlaybackPipeline::onBusMessage, this, nullptr);
    // What was posted before the handler took over is still queued; this is the main thread.
    while (GstMessage *message = gst_bus_pop(bus)) {
        handleMessage(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

GstBusSyncReply GstPlaybackPipeline::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    // Runs on whichever thread posted the message. We post to the main thread rather than use a
    // bus watch, so that nothing depends on which event dispatcher Qt runs. A message still
    // queued when the pipeline is deleted is dropped with the event, and unreferenced.
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_STREAM_START: {
        auto *pipeline = static_cast<GstPlaybackPipeline *>(self);
        std::shared_ptr<GstMessage> held(gst_message_ref(message), &gst_message_unref);
        QMetaObject::invokeMethod(
            pipeline, [pipeline, held] { pipeline->handleMessage(held.get()); },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return GST_BUS_DROP;
}

void GstPlaybackPipeline::onAboutToFinish(GstElement *playbin, gpointer self)
{
    // Streaming thread: playbin only keeps going if the next uri is set before we return.
    auto *pipeline = static_cast<GstPlaybackPipeline *>(self);
    std::lock_guard lock(pipeline->m_upcomingMutex);
    if (pipeline->m_upcomingFile.isEmpty())
        return;
    pipeline->m_queuedFile = std::exchange(pipeline->m_upcomingFile, QString());
    g_object_set(playbin, "uri", uriForFile(pipeline->m_queuedFile).toUtf8().constData(), nullptr);
}

void GstPlaybackPipeline::handleMessage(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        m_atEnd = true;
        Q_EMIT trackEnded(m_trackSerial, true);
        break;
    case GST_MESSAGE_ERROR:
        // An error while playing ends the track; the controller moves on as at its end.
        m_atEnd = true;
        Q_EMIT trackEnded(m_trackSerial, false);
        break;
    case GST_MESSAGE_STREAM_START: {
        QString started;
        {
            std::lock_guard lock(m_upcomingMutex);
            started = std::exchange(m_queuedFile, QString());
        }
        if (started.isEmpty())
            break; // the first file's own start
        m_currentFile = started;
        m_trackUnclaimed = true;
        Q_EMIT trackEnded(m_trackSerial++, true);
        break;
    }
    default:
        break;
    }
}

void GstPlaybackPipeline::setUpcomingFile(const QString &filePath)
{
    std::lock_guard lock(m_upcomingMutex);
    m_upcomingFile = filePath;
}

void GstPlaybackPipeline::play()
{
    if (m_atEnd) {
        // Played out: start the track again, as a finished player does when told to play.
        gst_element_seek_simple(m_playbin, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
        m_atEnd = false;
    }
    m_wantPlaying = true;
    gst_element_set_state(m_playbin, GST_STATE_PLAYING);
}

void GstPlaybackPipeline::pause()
{
    m_wantPlaying = false;
    gst_element_set_state(m_playbin, GST_STATE_PAUSED);
}

double GstPlaybackPipeline::duration() const
{
    gint64 nanoseconds = 0;
    if (!gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0)
        return 0.0;
    return double(nanoseconds) / GST_SECOND;
}

double GstPlaybackPipeline::position() const
{
    // Between a gapless switch and the new track's first data the sink would still answer
    // for the old track, near its end; the new one has not begun to sound.
    if (m_streamWithoutData.load(std::memory_order_acquire))
        return 0.0;
    gint64 nanoseconds = 0;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0)
        return 0.0;
    return double(nanoseconds) / GST_SECOND;
}

void GstPlaybackPipeline::setVolume(double volume)
{
    // GStreamer refuses values outside 0..10 (it warns and keeps the old volume), so a negative
    // volume, which the controller allows, is handed over as silence.
    g_object_set(m_playbin, "volume", qBound(0.0, volume, 10.0), nullptr);
}
