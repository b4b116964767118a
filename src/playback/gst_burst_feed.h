#pragma once

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Makes the decoder fill the queue in front of the audio output in bursts.
//
// That queue holds about a second of decoded audio. Left to itself it wakes the decoder's
// thread every time the output takes a buffer, some twenty-five times a second, to decode one
// frame and sleep again. Here the decoder, once the queue holds `high`, is held until the
// output has played it down to `low`, and then decodes the difference in one go: a couple of
// wakeups a second. The output side is untouched, so a pause or a switch is heard as soon as
// before.
//
// The probes run on the decoder's thread (holding it) and on the queue's (letting it go).
// A held decoder goes at once on a flush and on setHolding(false); a pad shut down any other
// way (the player rebuilding its output) lets it go within `recheck`.
class GstBurstFeed
{
public:
    // Null when `queue` has no such pads or no time level to read.
    static std::unique_ptr<GstBurstFeed> attach(GstElement *queue, GstClockTime low,
                                                GstClockTime high,
                                                std::chrono::milliseconds recheck
                                                = std::chrono::seconds(1));
    ~GstBurstFeed();
    GstBurstFeed(const GstBurstFeed &) = delete;
    GstBurstFeed &operator=(const GstBurstFeed &) = delete;

    // Whether the decoder is held at all; not until this says so. It must not be while the output does not play
    // (paused, it would wait for nothing) nor while the pipeline goes down: a held thread
    // keeps its pad's stream lock, which the state change waits for.
    void setHolding(bool holding);

private:
    GstBurstFeed(GstElement *queue, GstClockTime low, GstClockTime high,
                 std::chrono::milliseconds recheck);
    GstClockTime level() const;
    static GstPadProbeReturn onInput(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static GstPadProbeReturn onOutput(GstPad *pad, GstPadProbeInfo *info, gpointer self);

    GstElement *m_queue;
    GstPad *m_sinkPad = nullptr;
    GstPad *m_srcPad = nullptr;
    gulong m_inputProbe = 0;
    gulong m_outputProbe = 0;
    const GstClockTime m_low;
    const GstClockTime m_high;
    const std::chrono::milliseconds m_recheck;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_holding = false;
    bool m_flushing = false;
    bool m_waiting = false;
    bool m_drained = false;
};
