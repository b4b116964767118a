#pragma once

#include "playback/mp4_audio_track.h"

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// Makes an MP4 track's decoded audio exactly the samples its file says are to be heard, so that
// two tracks played back to back join without a sample lost or repeated.
//
// GStreamer 1.22 gets this wrong in three ways, each a few milliseconds: when the edit list
// trims the end, the MP4 demuxer stops before the last coded frame, so the track's last samples
// (up to one frame) are never decoded; faad drops the first frame it decodes but stamps its
// output as if it had not, so the decoder's own clipping to the edit list cuts one frame of real
// audio and lets the rest through a frame early; and that clipping works in nanoseconds, so with
// libav one primed sample slips through. Here the decoder is told not to clip, the frames the
// demuxer left out are read from the file and decoded too, and the output is cut to the edit
// list by counting samples.
//
// Samples are placed by the coded frame that was being decoded when the first output appeared:
// a decoder that drops a frame's output (faad's first) is then still placed right, whatever it
// stamps. Streams from anything but a readable MP4 file with an edit list pass through
// untouched.
//
// The probes run on the decoder's streaming thread; flushes arrive from the thread that seeks.
class GstGaplessTrimmer
{
public:
    // Watches `decoder`, an audio decoder that decodebin has just made, until it goes.
    static void attach(GstElement *decoder);

private:
    GstGaplessTrimmer() = default;
    static GstPadProbeReturn onInput(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static GstPadProbeReturn onOutput(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static void release(gpointer self);

    GstPadProbeReturn handleInputEvent(GstPad *pad, GstPadProbeInfo *info);
    GstPadProbeReturn handleOutputBuffer(GstPadProbeInfo *info);
    void handleOutputEvent(GstPadProbeInfo *info);
    void restart();
    qint64 toOutputSamples(qint64 mediaTime) const;
    qint64 nsToSamples(GstClockTime time) const;
    GstClockTime samplesToNs(qint64 samples) const;
    // The frames after the last one the demuxer handed on that still hold audio to be heard.
    std::vector<GstBuffer *> framesLeftOut();

    std::mutex m_mutex;
    std::atomic<int> m_refs{2}; // one for each probe
    bool m_lookedUp = false;
    std::optional<Mp4AudioTrack> m_track;
    QString m_path;

    // From the demuxer.
    GstSegment m_inputSegment;
    bool m_haveSegment = false;
    qint64 m_decodingTime = -1; // media time of the frame being decoded
    qint64 m_lastFrame = -1;    // index of the last frame handed to the decoder

    // Of the decoder's output, in output samples.
    gint m_rate = 0;
    gint m_bytesPerFrame = 0;
    qint64 m_windowStart = 0;
    qint64 m_windowEnd = 0;
    bool m_placed = false;
    qint64 m_lead = 0; // where a sample belongs, less where the decoder stamped it
    qint64 m_nextStamp = 0;
};
