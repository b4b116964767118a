#include "playback/gst_burst_feed.h"

std::unique_ptr<GstBurstFeed> GstBurstFeed::attach(GstElement *queue, GstClockTime low,
                                                   GstClockTime high,
                                                   std::chrono::milliseconds recheck)
{
    if (!queue || !g_object_class_find_property(G_OBJECT_GET_CLASS(queue), "current-level-time"))
        return nullptr;
    std::unique_ptr<GstBurstFeed> feed(new GstBurstFeed(queue, low, high, recheck));
    if (!feed->m_sinkPad || !feed->m_srcPad)
        return nullptr;
    feed->m_inputProbe = gst_pad_add_probe(
        feed->m_sinkPad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST
                        | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        &GstBurstFeed::onInput, feed.get(), nullptr);
    feed->m_outputProbe = gst_pad_add_probe(
        feed->m_srcPad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        &GstBurstFeed::onOutput, feed.get(), nullptr);
    return feed;
}

GstBurstFeed::GstBurstFeed(GstElement *queue, GstClockTime low, GstClockTime high,
                           std::chrono::milliseconds recheck)
    : m_queue(GST_ELEMENT(gst_object_ref(queue))),
      m_sinkPad(gst_element_get_static_pad(queue, "sink")),
      m_srcPad(gst_element_get_static_pad(queue, "src")), m_low(low), m_high(high),
      m_recheck(recheck)
{
}

GstBurstFeed::~GstBurstFeed()
{
    setHolding(false);
    // Only once the pipeline is stopped: a probe still running would outlive this object.
    if (m_inputProbe)
        gst_pad_remove_probe(m_sinkPad, m_inputProbe);
    if (m_outputProbe)
        gst_pad_remove_probe(m_srcPad, m_outputProbe);
    if (m_sinkPad)
        gst_object_unref(m_sinkPad);
    if (m_srcPad)
        gst_object_unref(m_srcPad);
    gst_object_unref(m_queue);
}

void GstBurstFeed::setHolding(bool holding)
{
    std::lock_guard lock(m_mutex);
    m_holding = holding;
    if (!holding)
        m_wake.notify_all();
}

GstClockTime GstBurstFeed::level() const
{
    guint64 time = 0;
    g_object_get(m_queue, "current-level-time", &time, nullptr);
    return time;
}

GstPadProbeReturn GstBurstFeed::onInput(GstPad *pad, GstPadProbeInfo *info, gpointer self)
{
    auto *feed = static_cast<GstBurstFeed *>(self);
    if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        event && (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
        // The thread that flushes, not the decoder's: a held decoder must go for the flush
        // to get through.
        std::lock_guard lock(feed->m_mutex);
        feed->m_flushing = GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_START;
        feed->m_wake.notify_all();
        return GST_PAD_PROBE_OK;
    }
    // The decoder's thread, with a buffer for the queue.
    if (feed->level() < feed->m_high)
        return GST_PAD_PROBE_OK;
    std::unique_lock lock(feed->m_mutex);
    feed->m_waiting = true;
    feed->m_drained = false;
    while (feed->m_holding && !feed->m_flushing && !feed->m_drained && !GST_PAD_IS_FLUSHING(pad))
        feed->m_wake.wait_for(lock, feed->m_recheck);
    feed->m_waiting = false;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn GstBurstFeed::onOutput(GstPad *, GstPadProbeInfo *, gpointer self)
{
    // The queue's thread, with a buffer just taken out for the output.
    auto *feed = static_cast<GstBurstFeed *>(self);
    if (feed->level() > feed->m_low)
        return GST_PAD_PROBE_OK;
    std::lock_guard lock(feed->m_mutex);
    if (feed->m_waiting && !feed->m_drained) {
        feed->m_drained = true;
        feed->m_wake.notify_all();
    }
    return GST_PAD_PROBE_OK;
}
