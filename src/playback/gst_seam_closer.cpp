#include "playback/gst_seam_closer.h"

namespace {
// faad ends a stream up to about five AAC frames (~110 ms) short of the time the demuxer gave
// it, which would leave that much silence at every seam. Larger differences are not trimmed
// frames but a real pause between the tracks.
constexpr GstClockTime k_largestSeam = 250 * GST_MSECOND;
} // namespace

GstSeamCloser::GstSeamCloser()
{
    gst_segment_init(&m_segment, GST_FORMAT_TIME);
}

void GstSeamCloser::attach(GstPad *pad)
{
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER
                                      | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                      | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      &GstSeamCloser::onProbe, new GstSeamCloser, &GstSeamCloser::destroy);
}

void GstSeamCloser::destroy(gpointer self)
{
    delete static_cast<GstSeamCloser *>(self);
}

GstPadProbeReturn GstSeamCloser::onProbe(GstPad *, GstPadProbeInfo *info, gpointer self)
{
    auto *closer = static_cast<GstSeamCloser *>(self);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        closer->handleBuffer(GST_PAD_PROBE_INFO_BUFFER(info));
    } else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info)) {
        GstEvent *replacement = closer->handleEvent(event);
        if (replacement != event) {
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = replacement;
        }
    }
    return GST_PAD_PROBE_OK;
}

void GstSeamCloser::handleBuffer(GstBuffer *buffer)
{
    if (!m_haveSegment || !GST_BUFFER_PTS_IS_VALID(buffer) || !GST_BUFFER_DURATION_IS_VALID(buffer))
        return;
    const GstClockTime end = gst_segment_to_running_time(
        &m_segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer) + GST_BUFFER_DURATION(buffer));
    if (GST_CLOCK_TIME_IS_VALID(end))
        m_lastEnd = end;
}

GstEvent *GstSeamCloser::handleEvent(GstEvent *event)
{
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP:
        // A seek starts afresh; there is no seam to close.
        m_lastEnd = GST_CLOCK_TIME_NONE;
        m_newStream = false;
        break;
    case GST_EVENT_STREAM_START:
        m_newStream = true;
        break;
    case GST_EVENT_SEGMENT: {
        const GstSegment *incoming = nullptr;
        gst_event_parse_segment(event, &incoming);
        if (incoming->format != GST_FORMAT_TIME) {
            m_haveSegment = false;
            break;
        }
        GstSegment segment;
        gst_segment_copy_into(incoming, &segment);
        const bool joinsTrack = m_newStream && GST_CLOCK_TIME_IS_VALID(m_lastEnd);
        m_newStream = false;
        const GstClockTime start = gst_segment_to_running_time(&segment, GST_FORMAT_TIME,
                                                               segment.start);
        if (joinsTrack && GST_CLOCK_TIME_IS_VALID(start) && start > m_lastEnd
            && start - m_lastEnd <= k_largestSeam && segment.base >= start - m_lastEnd) {
            segment.base -= start - m_lastEnd;
            m_segment = segment;
            m_haveSegment = true;
            GstEvent *moved = gst_event_new_segment(&segment);
            gst_event_set_seqnum(moved, gst_event_get_seqnum(event));
            return moved;
        }
        m_segment = segment;
        m_haveSegment = true;
        break;
    }
    default:
        break;
    }
    return event;
}
