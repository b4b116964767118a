#pragma once

#include <gst/gst.h>

// Closes the small hole between two gaplessly joined tracks at the audio sink. GStreamer's
// MP4 demuxer honours the edit list that trims an AAC file's encoder delay and padding, but
// it drops the last, partly trimmed frame, so the decoded audio ends up to one frame (about
// 23 ms) before the segment that playbin uses to place the next track; the sink then plays
// that stretch as silence. This probe remembers where the last buffer of a track ended and
// moves the next track's segment back by the missing stretch, so the tracks touch.
//
// The probe runs on the streaming thread only; its state is touched nowhere else.
class GstSeamCloser
{
public:
    // Watches `pad` (the audio sink's sink pad) until the pad or the pipeline goes.
    static void attach(GstPad *pad);

private:
    GstSeamCloser();
    static GstPadProbeReturn onProbe(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static void destroy(gpointer self);
    void handleBuffer(GstBuffer *buffer);
    GstEvent *handleEvent(GstEvent *event);

    GstSegment m_segment;
    bool m_haveSegment = false;
    bool m_newStream = false;
    // Running time where the last buffer ended; GST_CLOCK_TIME_NONE before any buffer.
    GstClockTime m_lastEnd = GST_CLOCK_TIME_NONE;
};
