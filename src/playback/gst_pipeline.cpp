#include "playback/gst_pipeline.h"

#include "playback/gst_burst_feed.h"
#include "playback/gst_gapless_trimmer.h"
#include "playback/playback_log.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTimer>

#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>

#include <cstring>
#include <utility>

std::atomic<int> GstPlaybackPipeline::s_livePipelines{0};
std::atomic<int> GstPlaybackPipeline::s_liveElements{0};
QDeadlineTimer GstPlaybackPipeline::s_fadingUntil;

namespace {
// How long a pause, a resume or a switch takes the level to go from full to nothing or back:
// long enough that the cut is not heard as a click, short enough to feel immediate.
constexpr GstClockTime k_rampTime = 20 * GST_MSECOND;
// The audio sink's buffer and the pieces it is written in (see makeAudioSink).
constexpr gint64 k_sinkBufferUs = 130000;
constexpr gint64 k_sinkPieceUs = 5000;
// A longer file than this much compressed audio (about 8 minutes at 128 kbit/s) is still
// played, with the demuxer topping the queue up as it goes.
constexpr guint k_demuxedQueueBytes = 8 * 1024 * 1024;
constexpr guint k_demuxedQueueBuffers = 40000;
// The decoded audio in front of the output (playbin's queue holds up to a second): the decoder
// is woken when it is down to the low mark and fills it up to the high one (see GstBurstFeed).
constexpr GstClockTime k_feedLow = 500 * GST_MSECOND;
constexpr GstClockTime k_feedHigh = 950 * GST_MSECOND;
// How long past a ramp's end the sink's position must be before the ramp counts as heard: the
// position is the server's estimate, and a pause (a cork) or a switch (the stream's end) that
// came while the ramp was still ahead of the ear would cut the sound at full level. What is
// heard in that time is already silence, so waiting costs nothing audible.
constexpr GstClockTime k_heardMargin = 50 * GST_MSECOND;
// How long a fade waits at most for its end to be heard before it finishes anyway.
constexpr int k_fadeBoundMs = 300;
// playbin's GstPlayFlags: audio only. The gain is our own volume element inside the audio
// sink bin; playbin's volume is never set, so that it never reaches the audio server's stream
// volume, which belongs to the user and the desktop's mixer.
constexpr guint k_playFlagAudio = 0x2;
// decodebin's GstAutoplugSelectResult, which GStreamer does not install as a public header.
constexpr gint k_autoplugTry = 0;
constexpr gint k_autoplugSkip = 2;

// Whether a sink of this kind can reach its server or device now: opening it (NULL to READY)
// connects, and fails at once when nothing answers.
GstElement *workingSink(const char *factory, QString *why)
{
    GstElement *sink = gst_element_factory_make(factory, nullptr);
    if (!sink)
        return nullptr;
    gst_object_ref_sink(sink);
    const bool opens = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
    gst_element_set_state(sink, GST_STATE_NULL);
    if (!opens) {
        why->append(QStringLiteral("%1%2 did not open").arg(why->isEmpty() ? "" : ", ", factory));
        gst_object_unref(sink);
        return nullptr;
    }
    return sink;
}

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

// One line: GStreamer's message, then the first line of its debug detail, which names the
// element and the reason.
QString oneLine(GstMessage *message)
{
    GError *error = nullptr;
    gchar *debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING)
        gst_message_parse_warning(message, &error, &debug);
    else
        gst_message_parse_error(message, &error, &debug);
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("Unknown problem");
    const QString detail = QString::fromUtf8(debug).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    g_clear_error(&error);
    g_free(debug);
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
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

GstElement *GstPlaybackPipeline::makeAudioSink(QString *error, GstElement **volume)
{
    // PulseAudio's sink first (PipeWire's PulseAudio service answers it too), then PipeWire's
    // own, then ALSA. autoaudiosink would also try sinks that open and reach nothing.
    QString why;
    GstElement *sink = nullptr;
    for (const char *factory : {"pulsesink", "pipewiresink", "alsasink"}) {
        if ((sink = workingSink(factory, &why)))
            break;
    }
    if (!sink) {
        *error = QStringLiteral("No working audio output (%1)")
                     .arg(why.isEmpty() ? QStringLiteral("no audio sink installed") : why);
        return nullptr;
    }
    // The sink's buffering sets both how soon a pause is heard (a ramp reaches the ear once
    // what the sink holds ahead of it has played) and how often the server wakes the stream
    // (less often the more of the buffer is left to it beyond the smallest pieces). Measured
    // against PulseAudio beside gst-play-1.0, which keeps the sink's own 200 ms in 10 ms pieces
    // (with the decoder fed in bursts, see GstBurstFeed):
    //   150/5 ms:  pause silent after ~130 ms; CPU 0.74x, context switches 0.33x
    //   130/5 ms:  after ~110 ms; CPU 0.76-0.78x, switches 0.36x (chosen: a pause feels immediate)
    //   100/5 ms:  after ~102 ms; CPU 0.9x, switches 0.53x
    // Pieces of 1 or 2.5 ms instead of 5 change nothing measurable. bench/playback_buffering
    // measures both; tst_gst_playback reports the pause.
    for (const auto &[name, microseconds] : {std::pair{"buffer-time", k_sinkBufferUs},
                                             std::pair{"latency-time", k_sinkPieceUs}}) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), name))
            g_object_set(sink, name, microseconds, nullptr);
    }
    GstElement *bin = gst_bin_new("solvane-audio-out");
    GstElement *gain = gst_element_factory_make("volume", "solvane-gain");
    if (!gain) {
        gst_object_unref(sink);
        gst_object_unref(gst_object_ref_sink(bin));
        *error = QStringLiteral("GStreamer's volume element is not installed");
        return nullptr;
    }
    // The bin takes over the floating gain and our reference to the sink.
    gst_bin_add_many(GST_BIN(bin), gain, sink, nullptr);
    gst_object_unref(sink);
    gst_element_link(gain, sink);
    GstPad *target = gst_element_get_static_pad(gain, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
    gst_object_unref(target);
    *volume = gain;
    return bin;
}

std::shared_ptr<GstPlaybackPipeline> GstPlaybackPipeline::open(const QString &filePath,
                                                              QString *error, double gain,
                                                              int prerollTimeoutMs)
{
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        *error = QStringLiteral("GStreamer's playbin is not installed");
        return nullptr;
    }
    GstElement *volume = nullptr;
    GstElement *sink = makeAudioSink(error, &volume);
    if (!sink) {
        gst_object_unref(gst_object_ref_sink(playbin));
        return nullptr;
    }
    // A file with a video stream must not make playbin look for a video output of its own:
    // some of those (DirectFB) crash without a display. playbin takes both floating sinks.
    g_object_set(playbin, "video-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
    g_object_set(playbin, "flags", k_playFlagAudio, "audio-sink", sink,
                 "uri", uriForFile(filePath).toUtf8().constData(), nullptr);

    std::shared_ptr<GstPlaybackPipeline> pipeline(new GstPlaybackPipeline(playbin, filePath));
    // playbin holds the bin, the bin holds the gain; this pointer lives as long as playbin.
    pipeline->m_sinkBin = sink;
    pipeline->m_volume = volume;
    pipeline->setVolume(gain);
    pipeline->watchGain();
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    pipeline->watchSinkPad(sinkPad);
    gst_object_unref(sinkPad);
    if (!pipeline->preroll(prerollTimeoutMs, error))
        return nullptr; // the destructor sets it to NULL at once
    pipeline->attachBus();
    // playbin's own queue in front of the output; without it the decoder is woken as before.
    if (GstElement *queue = gst_bin_get_by_name(GST_BIN(pipeline->m_playbin), "aqueue")) {
        pipeline->m_feed = GstBurstFeed::attach(queue, k_feedLow, k_feedHigh);
        gst_object_unref(queue);
    }
    return pipeline;
}

GstPlaybackPipeline::GstPlaybackPipeline(GstElement *playbin, QString filePath)
    : m_playbin(GST_ELEMENT(gst_object_ref_sink(playbin))), m_currentFile(std::move(filePath))
{
    s_livePipelines.fetch_add(1, std::memory_order_relaxed);
    g_signal_connect(m_playbin, "about-to-finish", G_CALLBACK(&GstPlaybackPipeline::onAboutToFinish),
                     this);
    g_signal_connect(m_playbin, "element-setup", G_CALLBACK(&GstPlaybackPipeline::onElementSetup),
                     this);
    g_signal_connect(m_playbin, "deep-element-added",
                     G_CALLBACK(&GstPlaybackPipeline::onDeepElementAdded), nullptr);
}

void GstPlaybackPipeline::onDeepElementAdded(GstBin *, GstBin *, GstElement *element, gpointer)
{
    // Any thread that builds a part of the pipeline. Counted once per element, however often
    // it moves between bins; the weak reference takes no reference and fires at finalisation.
    static const GQuark counted = g_quark_from_static_string("solvane-counted");
    if (g_object_get_qdata(G_OBJECT(element), counted))
        return;
    g_object_set_qdata(G_OBJECT(element), counted, GINT_TO_POINTER(1));
    s_liveElements.fetch_add(1, std::memory_order_relaxed);
    g_object_weak_ref(
        G_OBJECT(element),
        [](gpointer, GObject *) { s_liveElements.fetch_sub(1, std::memory_order_relaxed); },
        nullptr);
}

GstPlaybackPipeline::~GstPlaybackPipeline()
{
    // Stopping first: the sync handler stays in place while the streaming threads wind down,
    // so that what they post on the way out is unreferenced like every other message. After
    // NULL no thread runs any more and the handler can go.
    setPlaybinState(GST_STATE_NULL);
    m_feed.reset(); // no streaming thread can be inside its probes now
    g_signal_handlers_disconnect_by_data(m_playbin, this);
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    // Anything queued before the handler was attached, or by a failed preroll, holds its
    // source element; drop it now rather than with the bus.
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
    // No streaming thread runs any more, so the probe cannot be inside its callback.
    if (m_sinkPad) {
        gst_pad_remove_probe(m_sinkPad, m_sinkProbe);
        gst_object_unref(m_sinkPad);
    }
    // The decodebins that carry our autoplug-select handler are children of playbin and go
    // with it here; none of them can call back once the state is NULL.
    gst_object_unref(m_playbin);
    // The binding, if any, went with the gain; the source is ours.
    if (m_gainControl)
        gst_object_unref(m_gainControl);
    s_livePipelines.fetch_sub(1, std::memory_order_relaxed);
}

void GstPlaybackPipeline::watchGain()
{
    // The gain's level follows a control curve in stream time, sample by sample; the probe
    // tells the main thread where in stream time the gain has got to, so that a ramp starts
    // with the next samples it handles.
    m_gainControl = gst_interpolation_control_source_new();
    // Ours, one reference, whether or not it came floating; each binding takes its own.
    if (g_object_is_floating(m_gainControl))
        gst_object_ref_sink(m_gainControl);
    g_object_set(m_gainControl, "mode", GST_INTERPOLATION_MODE_LINEAR, nullptr);
    // The probe lives as long as the pad, which goes with the pipeline; it cannot run once
    // the pipeline is NULL, which is the first thing the destructor does.
    GstPad *pad = gst_element_get_static_pad(m_volume, "sink");
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                           | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      &GstPlaybackPipeline::onGainData, this, nullptr);
    gst_object_unref(pad);
}

GstPadProbeReturn GstPlaybackPipeline::onGainData(GstPad *pad, GstPadProbeInfo *info, gpointer self)
{
    // Streaming thread.
    auto *pipeline = static_cast<GstPlaybackPipeline *>(self);
    if (GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer
        && (info->type & GST_PAD_PROBE_TYPE_BUFFER)) {
        GstEvent *sticky = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
        if (sticky) {
            const GstSegment *segment = nullptr;
            gst_event_parse_segment(sticky, &segment);
            GstClockTime end = GST_BUFFER_PTS(buffer);
            if (GST_CLOCK_TIME_IS_VALID(end) && GST_BUFFER_DURATION_IS_VALID(buffer))
                end += GST_BUFFER_DURATION(buffer);
            const guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, end);
            if (GST_CLOCK_TIME_IS_VALID(streamTime))
                pipeline->m_gainTime.store(streamTime, std::memory_order_release);
            gst_event_unref(sticky);
        }
    }
    return GST_PAD_PROBE_OK;
}

void GstPlaybackPipeline::rampGain(double from, double to)
{
    // From the next samples the gain handles, to `to` over the ramp time, then held there.
    const GstClockTime start = m_gainTime.load(std::memory_order_acquire);
    auto *values = GST_TIMED_VALUE_CONTROL_SOURCE(m_gainControl);
    gst_timed_value_control_source_unset_all(values);
    gst_timed_value_control_source_set(values, start, from);
    gst_timed_value_control_source_set(values, start + k_rampTime, to);
    if (!m_gainBound) {
        // The binding comes floating and the gain takes it.
        gst_object_add_control_binding(
            GST_OBJECT(m_volume),
            gst_direct_control_binding_new_absolute(GST_OBJECT(m_volume), "volume", m_gainControl));
        m_gainBound = true;
    }
    m_rampEnd = start + k_rampTime;
}

void GstPlaybackPipeline::holdGain(double level)
{
    // The curve is in the current file's stream time; the next file starts its own at zero,
    // where a curve left in place would apply again. Past a ramp the gain is a plain value.
    if (m_gainBound) {
        GstControlBinding *binding = gst_object_get_control_binding(GST_OBJECT(m_volume), "volume");
        if (binding) {
            gst_object_remove_control_binding(GST_OBJECT(m_volume), binding);
            gst_object_unref(binding);
        }
        gst_timed_value_control_source_unset_all(GST_TIMED_VALUE_CONTROL_SOURCE(m_gainControl));
        m_gainBound = false;
    }
    g_object_set(m_volume, "volume", level, nullptr);
}

double GstPlaybackPipeline::gainLevel() const
{
    return qBound(0.0, m_gain, 10.0);
}

bool GstPlaybackPipeline::rampHeard() const
{
    gint64 heard = 0;
    return gst_element_query_position(m_playbin, GST_FORMAT_TIME, &heard) && heard >= 0
        && GstClockTime(heard) >= m_rampEnd + k_heardMargin;
}

void GstPlaybackPipeline::watchRamp(std::function<void()> done)
{
    // Polls what is heard until the end of the ramp has reached the speaker.
    ++m_rampSerial;
    const quint64 serial = m_rampSerial;
    auto deadline = std::make_shared<QDeadlineTimer>(k_fadeBoundMs);
    auto timer = new QTimer(this);
    timer->setInterval(5);
    connect(timer, &QTimer::timeout, this, [this, timer, serial, deadline, done = std::move(done)] {
        if (serial != m_rampSerial) {
            timer->deleteLater(); // a newer ramp took over
            return;
        }
        if (!rampHeard() && !deadline->hasExpired())
            return;
        timer->deleteLater();
        done();
    });
    timer->start();
}

void GstPlaybackPipeline::fadeOutAndRelease(std::shared_ptr<GstPlaybackPipeline> self)
{
    // A user's switch: the sound still heard ramps out before the pipeline goes, and the next
    // pipeline waits for the ramp before it starts.
    if (!isPlaying() || m_failed || !m_gainControl)
        return; // self goes with this call
    m_wantPlaying = false;
    // Nobody listens to it any more: it follows no file and reports nothing.
    m_releasing = true;
    setUpcomingFile(QString());
    rampGain(gainLevel(), 0.0);
    s_fadingUntil = QDeadlineTimer(int(k_rampTime / GST_MSECOND) + 5);
    m_selfHold = std::move(self);
    watchRamp([this] {
        // Released from the event loop, not from inside our own timer's slot.
        QTimer::singleShot(0, qApp, [hold = std::move(m_selfHold)] {});
    });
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
    if (info->type & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST)) {
        // A file queued before the controller withdrew it is never heard.
        if (pipeline->m_silencingStream.load(std::memory_order_acquire))
            return GST_PAD_PROBE_DROP;
        pipeline->m_streamWithoutData.store(false, std::memory_order_release);
    } else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
               event && GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
        pipeline->m_streamWithoutData.store(true, std::memory_order_release);
        if (pipeline->m_queuedWithdrawn.exchange(false, std::memory_order_acq_rel))
            pipeline->m_silencingStream.store(true, std::memory_order_release);
    }
    return GST_PAD_PROBE_OK;
}

void GstPlaybackPipeline::onElementSetup(GstElement *, GstElement *element, gpointer self)
{
    // Any thread that builds a part of the pipeline. Only decodebin chooses decoders; the
    // uridecodebin around it forwards the same choice, so one handler per choice is enough.
    GstElementFactory *factory = gst_element_get_factory(element);
    if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "decodebin") == 0) {
        g_signal_connect(element, "autoplug-select",
                         G_CALLBACK(&GstPlaybackPipeline::onAutoplugSelect), self);
        // The queue after the demuxer may hold a whole track (ours are 1-3 MB). With decodebin's
        // few buffers the demuxer's thread and the decoder's woke each other for every frame,
        // about 200 times a second; this way the demuxer reads the file in one go and sleeps.
        g_object_set(element, "max-size-buffers", k_demuxedQueueBuffers, "max-size-bytes",
                     k_demuxedQueueBytes, nullptr);
    }
    // Each track's audio is cut to exactly what its file says is heard, so joins are seamless.
    const gchar *klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (klass && strstr(klass, "Decoder") && strstr(klass, "Audio"))
        GstGaplessTrimmer::attach(element);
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
    // bus watch, so that nothing depends on which event dispatcher Qt runs. The bus hands us
    // its reference: a handler that answers GST_BUS_DROP must release it, or the message and
    // the element it names stay alive for ever. What we forward holds a reference of its own;
    // if the pipeline is deleted first, Qt drops the queued call and that reference with it.
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_WARNING:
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
    gst_message_unref(message);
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

QString GstPlaybackPipeline::fileOf(GstMessage *message) const
{
    // The file whose decoding bin posted it: a file queued for the next track fails in a bin
    // of its own before it ever becomes the current file.
    for (GstObject *object = GST_MESSAGE_SRC(message); object && object != GST_OBJECT(m_playbin);
         object = GST_OBJECT_PARENT(object)) {
        if (!g_object_class_find_property(G_OBJECT_GET_CLASS(object), "uri"))
            continue;
        gchar *uri = nullptr;
        g_object_get(object, "uri", &uri, nullptr);
        gchar *path = uri ? gst_uri_get_location(uri) : nullptr;
        const QString file = path ? QString::fromUtf8(path) : QString();
        g_free(path);
        g_free(uri);
        if (!file.isEmpty())
            return file;
    }
    return m_currentFile;
}

void GstPlaybackPipeline::handleMessage(GstMessage *message)
{
    // A pipeline ends once: after its end of stream or its first error, whatever it still
    // posts (a failing stream often posts several errors) is not another end of track, nor
    // news worth another line.
    if (m_atEnd || m_releasing)
        return;
    const bool fromSink = m_sinkBin
        && gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(m_sinkBin));
    // A failed sink is told as a lost output, by the controller.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING
        || (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && !fromSink)) {
        qCWarning(lcPlayback).noquote()
            << (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ? "Error" : "Warning")
            << "playing" << QFileInfo(fileOf(message)).fileName() + QLatin1Char(':')
            << oneLine(message);
    }
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        m_atEnd = true;
        Q_EMIT trackEnded(m_trackSerial, true);
        break;
    case GST_MESSAGE_ERROR: {
        m_atEnd = true;
        m_failed = true;
        const QString text = errorText(message);
        if (fromSink) {
            // The audio server went away (or the device): this pipeline can play no more,
            // but the track is not over. The player opens it again when asked to play.
            m_outputLost = true;
            m_lostAt = m_lastPosition;
            setPlaybinState(GST_STATE_NULL);
            Q_EMIT outputLost(text);
            break;
        }
        // An error while playing ends the track; the controller moves on as at its end.
        Q_EMIT trackEnded(m_trackSerial, false);
        break;
    }
    case GST_MESSAGE_STREAM_START: {
        QString started;
        {
            std::lock_guard lock(m_upcomingMutex);
            started = std::exchange(m_queuedFile, QString());
        }
        if (started.isEmpty())
            break; // the first file's own start
        if (m_silencingStream.load(std::memory_order_acquire)) {
            // The controller withdrew this file after playbin had taken it: the track before
            // it is simply over, and nothing more is played.
            m_atEnd = true;
            m_playedIntoWithdrawn = true;
            setPlaybinState(GST_STATE_PAUSED);
            Q_EMIT trackEnded(m_trackSerial, true);
            break;
        }
        m_currentFile = started;
        m_knownDuration = 0.0;
        m_trackUnclaimed = true;
        Q_EMIT trackEnded(m_trackSerial++, true);
        break;
    }
    default:
        break;
    }
}

void GstPlaybackPipeline::setPlaybinState(GstState state)
{
    // Only a playing output drains the queue the decoder would be held for, and a state
    // change below PAUSED waits for the decoder's thread.
    if (m_feed && state != GST_STATE_PLAYING)
        m_feed->setHolding(false);
    gst_element_set_state(m_playbin, state);
    if (m_feed && state == GST_STATE_PLAYING)
        m_feed->setHolding(true);
}

void GstPlaybackPipeline::setUpcomingFile(const QString &filePath)
{
    std::lock_guard lock(m_upcomingMutex);
    m_upcomingFile = filePath;
    // Withdrawn after playbin has it: its stream will be dropped at the sink.
    if (filePath.isEmpty() && !m_queuedFile.isEmpty())
        m_queuedWithdrawn.store(true, std::memory_order_release);
}

void GstPlaybackPipeline::play()
{
    if (m_failed)
        return;
    if (m_atEnd && m_playedIntoWithdrawn) {
        // playbin has moved on to the withdrawn file; start our own file again from scratch.
        setPlaybinState(GST_STATE_READY);
        {
            std::lock_guard lock(m_upcomingMutex);
            m_queuedFile.clear();
        }
        m_silencingStream.store(false, std::memory_order_release);
        m_queuedWithdrawn.store(false, std::memory_order_release);
        g_object_set(m_playbin, "uri", uriForFile(m_currentFile).toUtf8().constData(), nullptr);
        m_playedIntoWithdrawn = false;
        m_atEnd = false;
    } else if (m_atEnd) {
        // Played out: start the track again, as a finished player does when told to play.
        gst_element_seek_simple(m_playbin, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
        m_atEnd = false;
    }
    const bool resuming = m_pausedByRamp || m_rampingOut;
    m_wantPlaying = true;
    if (resuming && m_gainControl) {
        // From where the level is now (nothing, or part of a ramp out) back up to the gain.
        double now = 0.0;
        if (m_rampingOut)
            gst_control_source_get_value(m_gainControl, m_gainTime.load(std::memory_order_acquire), &now);
        m_pausedByRamp = false;
        m_rampingOut = false;
        rampGain(now, gainLevel());
        watchRamp([this] {
            if (m_wantPlaying)
                holdGain(gainLevel());
        });
    }
    if (s_fadingUntil.hasExpired() || resuming) {
        setPlaybinState(GST_STATE_PLAYING);
        return;
    }
    // Another pipeline is ramping out for a switch: start when it is quiet.
    QTimer::singleShot(int(s_fadingUntil.remainingTime()), this, [this] {
        if (m_wantPlaying)
            setPlaybinState(GST_STATE_PLAYING);
    });
}

void GstPlaybackPipeline::pause()
{
    const bool wasSounding = isPlaying();
    m_wantPlaying = false;
    if (m_failed)
        return;
    if (!wasSounding || !m_gainControl) {
        setPlaybinState(GST_STATE_PAUSED);
        return;
    }
    // The level ramps down first; the pipeline pauses once the end of the ramp is heard. What
    // the sink still holds then is silence, and a resume plays it out before the ramp up. No
    // flushing seek back to the heard position: one issued while the sink is still settling
    // into PAUSED can leave a resumed pipeline PLAYING with no data flowing (a silent
    // "Playing" on a busy machine), which costs far more than the sink's buffer of music.
    m_rampingOut = true;
    rampGain(gainLevel(), 0.0);
    watchRamp([this] {
        if (m_wantPlaying || !m_rampingOut)
            return;
        m_rampingOut = false;
        m_pausedByRamp = true;
        setPlaybinState(GST_STATE_PAUSED);
        holdGain(0.0);
    });
}

void GstPlaybackPipeline::seekTo(double seconds)
{
    gst_element_seek_simple(m_playbin, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            gint64(seconds * GST_SECOND));
}

double GstPlaybackPipeline::duration() const
{
    // A file's length does not change while it plays, and asking walks the whole pipeline.
    if (m_knownDuration > 0)
        return m_knownDuration;
    gint64 nanoseconds = 0;
    if (!gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &nanoseconds) || nanoseconds <= 0)
        return 0.0;
    m_knownDuration = double(nanoseconds) / GST_SECOND;
    return m_knownDuration;
}

double GstPlaybackPipeline::position() const
{
    // Between a gapless switch and the new track's first data the sink would still answer
    // for the old track, near its end; the new one has not begun to sound.
    if (m_streamWithoutData.load(std::memory_order_acquire))
        return 0.0;
    if (m_outputLost)
        return m_lostAt;
    gint64 nanoseconds = 0;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0)
        return 0.0;
    m_lastPosition = double(nanoseconds) / GST_SECOND;
    return m_lastPosition;
}

void GstPlaybackPipeline::setVolume(double volume)
{
    // The volume element takes 0..10 and warns outside it, so a negative volume, which the
    // controller allows, is handed over as silence.
    m_gain = volume;
    // During a ramp the curve owns the level; it ends at the new gain.
    if (m_volume && !m_gainBound && !m_pausedByRamp)
        g_object_set(m_volume, "volume", gainLevel(), nullptr);
}
