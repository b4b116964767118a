#include "playback/gst_gapless_trimmer.h"

#include <QFile>

#include <gst/audio/audio.h>

#include <algorithm>

namespace {
QString localPathUpstream(GstPad *pad)
{
    // The file source upstream answers for the file; the demuxer and parser pass the query on.
    GstQuery *query = gst_query_new_uri();
    QString path;
    if (gst_pad_peer_query(pad, query)) {
        gchar *uri = nullptr;
        gst_query_parse_uri(query, &uri);
        if (uri && g_str_has_prefix(uri, "file:")) {
            if (gchar *filename = g_filename_from_uri(uri, nullptr, nullptr)) {
                path = QString::fromLocal8Bit(filename);
                g_free(filename);
            }
        }
        g_free(uri);
    }
    gst_query_unref(query);
    return path;
}
} // namespace

void GstGaplessTrimmer::attach(GstElement *decoder)
{
    GstPad *sink = gst_element_get_static_pad(decoder, "sink");
    GstPad *src = gst_element_get_static_pad(decoder, "src");
    if (sink && src) {
        auto *trimmer = new GstGaplessTrimmer;
        gst_segment_init(&trimmer->m_inputSegment, GST_FORMAT_TIME);
        gst_pad_add_probe(sink,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER
                                          | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                          | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          &GstGaplessTrimmer::onInput, trimmer, &GstGaplessTrimmer::release);
        gst_pad_add_probe(src,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER
                                          | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &GstGaplessTrimmer::onOutput, trimmer, &GstGaplessTrimmer::release);
    }
    if (sink)
        gst_object_unref(sink);
    if (src)
        gst_object_unref(src);
}

void GstGaplessTrimmer::release(gpointer self)
{
    auto *trimmer = static_cast<GstGaplessTrimmer *>(self);
    if (trimmer->m_refs.fetch_sub(1) == 1)
        delete trimmer;
}

qint64 GstGaplessTrimmer::toOutputSamples(qint64 mediaTime) const
{
    return qint64(gst_util_uint64_scale_round(guint64(mediaTime), guint64(m_rate),
                                              guint64(m_track->timescale)));
}

qint64 GstGaplessTrimmer::nsToSamples(GstClockTime time) const
{
    return qint64(gst_util_uint64_scale_round(time, guint64(m_rate), GST_SECOND));
}

GstClockTime GstGaplessTrimmer::samplesToNs(qint64 samples) const
{
    // Rounded down, as the demuxer turns track time into nanoseconds, so that a segment
    // boundary it gives and the stamp of the sample there agree.
    return gst_util_uint64_scale(guint64(samples), GST_SECOND, guint64(m_rate));
}

void GstGaplessTrimmer::restart()
{
    m_haveSegment = false;
    m_decodingTime = -1;
    m_lastFrame = -1;
    m_placed = false;
}

GstPadProbeReturn GstGaplessTrimmer::onInput(GstPad *pad, GstPadProbeInfo *info, gpointer self)
{
    auto *trimmer = static_cast<GstGaplessTrimmer *>(self);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        std::lock_guard lock(trimmer->m_mutex);
        if (trimmer->m_track && trimmer->m_haveSegment && GST_BUFFER_PTS_IS_VALID(buffer)) {
            const qint64 time = qint64(gst_util_uint64_scale_round(
                GST_BUFFER_PTS(buffer), guint64(trimmer->m_track->timescale), GST_SECOND));
            trimmer->m_decodingTime = time;
            if (const qint64 index = trimmer->m_track->indexAt(time); index >= 0)
                trimmer->m_lastFrame = index;
        }
        return GST_PAD_PROBE_OK;
    }
    return trimmer->handleInputEvent(pad, info);
}

GstPadProbeReturn GstGaplessTrimmer::handleInputEvent(GstPad *pad, GstPadProbeInfo *info)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event)
        return GST_PAD_PROBE_OK;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START: {
        // Should a decoder ever be handed another file, that file is read afresh.
        std::lock_guard lock(m_mutex);
        m_lookedUp = false;
        m_track.reset();
        restart();
        break;
    }
    case GST_EVENT_FLUSH_STOP: {
        std::lock_guard lock(m_mutex);
        restart();
        break;
    }
    case GST_EVENT_SEGMENT: {
        const GstSegment *segment = nullptr;
        gst_event_parse_segment(event, &segment);
        std::lock_guard lock(m_mutex);
        if (!m_lookedUp) {
            m_lookedUp = true;
            m_path = localPathUpstream(pad);
            if (!m_path.isEmpty())
                m_track = readMp4AudioTrack(m_path);
            // Without an edit list the file says nothing about priming or padding; the decoder
            // then hands on the whole track, and the demuxer leaves out no frame.
            if (m_track && !m_track->edited)
                m_track.reset();
        }
        if (!m_track || segment->format != GST_FORMAT_TIME || segment->rate != 1.0) {
            m_haveSegment = false;
            break;
        }
        gst_segment_copy_into(segment, &m_inputSegment);
        m_haveSegment = true;
        m_placed = false;
        // The decoder gets a segment that keeps everything; the cut is made on its output.
        GstSegment open;
        gst_segment_copy_into(segment, &open);
        open.start = 0;
        open.position = 0;
        open.stop = GST_CLOCK_TIME_NONE;
        GstEvent *replacement = gst_event_new_segment(&open);
        gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = replacement;
        break;
    }
    case GST_EVENT_EOS: {
        std::vector<GstBuffer *> frames;
        {
            std::lock_guard lock(m_mutex);
            frames = framesLeftOut();
        }
        // Decoded as though the demuxer had sent them; the EOS follows them.
        GstFlowReturn flow = GST_FLOW_OK;
        for (GstBuffer *frame : frames) {
            if (flow == GST_FLOW_OK)
                flow = gst_pad_chain(pad, frame);
            else
                gst_buffer_unref(frame);
        }
        break;
    }
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

std::vector<GstBuffer *> GstGaplessTrimmer::framesLeftOut()
{
    std::vector<GstBuffer *> frames;
    if (!m_track || !m_haveSegment || m_lastFrame < 0)
        return frames;
    // Only a track played to its end; a segment that stops earlier was asked for.
    if (GST_CLOCK_TIME_IS_VALID(m_inputSegment.stop)) {
        const qint64 stop = qint64(gst_util_uint64_scale_round(
            m_inputSegment.stop, guint64(m_track->timescale), GST_SECOND));
        if (stop + m_track->timescale / 100 < m_track->presentedEnd())
            return frames;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return frames;
    const auto &samples = m_track->samples;
    for (std::size_t i = std::size_t(m_lastFrame) + 1;
         i < samples.size() && samples[i].time < m_track->presentedEnd(); ++i) {
        if (!file.seek(qint64(samples[i].offset)))
            break;
        const QByteArray bytes = file.read(samples[i].size);
        if (bytes.size() != qint64(samples[i].size))
            break;
        GstBuffer *buffer = gst_buffer_new_memdup(bytes.constData(), gsize(bytes.size()));
        const GstClockTime time = gst_util_uint64_scale(guint64(samples[i].time), GST_SECOND,
                                                        guint64(m_track->timescale));
        GST_BUFFER_PTS(buffer) = time;
        GST_BUFFER_DTS(buffer) = time;
        GST_BUFFER_DURATION(buffer) =
            gst_util_uint64_scale(guint64(samples[i].time + samples[i].duration), GST_SECOND,
                                  guint64(m_track->timescale))
            - time;
        frames.push_back(buffer);
    }
    return frames;
}

GstPadProbeReturn GstGaplessTrimmer::onOutput(GstPad *, GstPadProbeInfo *info, gpointer self)
{
    auto *trimmer = static_cast<GstGaplessTrimmer *>(self);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER)
        return trimmer->handleOutputBuffer(info);
    trimmer->handleOutputEvent(info);
    return GST_PAD_PROBE_OK;
}

void GstGaplessTrimmer::handleOutputEvent(GstPadProbeInfo *info)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event)
        return;
    std::lock_guard lock(m_mutex);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        GstAudioInfo audio;
        if (gst_audio_info_from_caps(&audio, caps)) {
            m_rate = GST_AUDIO_INFO_RATE(&audio);
            m_bytesPerFrame = GST_AUDIO_INFO_BPF(&audio);
        } else {
            m_rate = 0;
        }
        return;
    }
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT || !m_track || !m_haveSegment || m_rate <= 0)
        return;
    // What is heard: from where the demuxer's segment starts (the edit list's start, or a seek)
    // to the end of the edit list, unless the segment stops clearly earlier.
    m_windowStart = std::max(toOutputSamples(m_track->presentedStart),
                             nsToSamples(m_inputSegment.start));
    m_windowEnd = toOutputSamples(m_track->presentedEnd());
    if (GST_CLOCK_TIME_IS_VALID(m_inputSegment.stop)) {
        const qint64 stop = nsToSamples(m_inputSegment.stop);
        if (stop + m_rate / 100 < m_windowEnd)
            m_windowEnd = stop;
    }
    GstSegment out;
    gst_segment_copy_into(&m_inputSegment, &out);
    const GstClockTime start = samplesToNs(m_windowStart);
    if (start > out.start)
        out.time += start - out.start;
    out.start = start;
    out.position = start;
    // Ends where the last sample ends: the next track is placed right after it.
    out.stop = samplesToNs(m_windowEnd);
    GstEvent *replacement = gst_event_new_segment(&out);
    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
}

GstPadProbeReturn GstGaplessTrimmer::handleOutputBuffer(GstPadProbeInfo *info)
{
    std::lock_guard lock(m_mutex);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!m_track || !m_haveSegment || m_rate <= 0 || m_bytesPerFrame <= 0)
        return GST_PAD_PROBE_OK;
    const qint64 count = qint64(gst_buffer_get_size(buffer)) / m_bytesPerFrame;
    const qint64 stamp =
        GST_BUFFER_PTS_IS_VALID(buffer) ? nsToSamples(GST_BUFFER_PTS(buffer)) : m_nextStamp;
    m_nextStamp = stamp + count;
    if (!m_placed) {
        if (m_decodingTime < 0)
            return GST_PAD_PROBE_OK;
        m_lead = toOutputSamples(m_decodingTime) - stamp;
        m_placed = true;
    }
    const qint64 first = stamp + m_lead;
    const qint64 from = std::max(first, m_windowStart);
    const qint64 to = std::min(first + count, m_windowEnd);
    if (to <= from)
        return GST_PAD_PROBE_DROP;
    if (from != first || to != first + count)
        buffer = gst_audio_buffer_truncate(buffer, m_bytesPerFrame, gsize(from - first),
                                           gsize(to - from));
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) = samplesToNs(from);
    GST_BUFFER_DURATION(buffer) = samplesToNs(to) - samplesToNs(from);
    GST_BUFFER_OFFSET(buffer) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_OFFSET_END(buffer) = GST_BUFFER_OFFSET_NONE;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}
