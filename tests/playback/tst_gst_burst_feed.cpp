// The decoder's feed against real GStreamer: a source into a one-second queue, played out by a
// synchronised sink on a clock that the test moves on by hand, one buffer at a time, so that
// what is judged is the queue's own levels and nothing depends on how fast the machine is.
// Held, the source refills the queue in bursts from the low mark; a held source goes as soon
// as it is flushed, let go or shut down, so that nothing waiting for its thread (a seek, a
// state change on the main thread) is kept waiting.

#include "playback/gst_burst_feed.h"

#include <gst/check/gsttestclock.h>

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr GstClockTime k_low = 300 * GST_MSECOND;
constexpr GstClockTime k_high = 800 * GST_MSECOND;
// The queue's own limit, and what one buffer of the source holds (1024 samples at 44.1 kHz).
constexpr GstClockTime k_queueMax = GST_SECOND;
constexpr GstClockTime k_buffer = 1024 * GST_SECOND / 44100;
// Only limits a hang: every wait below ends as soon as the threads have done their part.
constexpr std::chrono::seconds k_hang{10};
// Long enough that only a wake-up, never the recheck, can end a wait within a test.
constexpr std::chrono::milliseconds k_noRecheck = std::chrono::hours(1);

// Ends the process with a message if the test has not called done() in time: a held thread
// that never goes would otherwise hang the run until the test harness gives up.
class Watchdog
{
public:
    explicit Watchdog(const char *what, int seconds = 20)
        : m_thread([this, what, seconds] {
              for (int i = 0; i < seconds * 10 && !m_done; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (!m_done) {
                  std::fprintf(stderr, "FAIL: %s did not return: the source is still held\n", what);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// One buffer the source handed on: the queue's level when it left the source, and when the
// feed let it into the queue.
struct HandOn
{
    GstClockTime found = 0;
    GstClockTime let = 0;
};

struct Rig
{
    explicit Rig(std::chrono::milliseconds recheck = k_noRecheck)
    {
        pipeline = gst_parse_launch("audiotestsrc name=source samplesperbuffer=1024 ! "
                                    "audio/x-raw,rate=44100,channels=2 ! "
                                    "queue name=queue max-size-buffers=0 max-size-bytes=0 "
                                    "max-size-time=1000000000 ! fakesink sync=true",
                                    nullptr);
        clock = GST_TEST_CLOCK(gst_test_clock_new());
        gst_pipeline_use_clock(GST_PIPELINE(pipeline), GST_CLOCK(clock));
        queue = gst_bin_get_by_name(GST_BIN(pipeline), "queue");
        feed = GstBurstFeed::attach(queue, k_low, k_high, recheck);
        GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        GstPad *sourcePad = gst_element_get_static_pad(source, "src");
        gst_pad_add_probe(
            sourcePad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer self) {
                auto *rig = static_cast<Rig *>(self);
                const GstClockTime level = rig->level();
                std::lock_guard lock(rig->mutex);
                rig->handing = true;
                rig->found = level;
                rig->sourceThread = pid_t(syscall(SYS_gettid));
                rig->changed.notify_all();
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(sourcePad);
        gst_object_unref(source);
        // Added after the feed's own probe on this pad, so it runs once the feed lets go.
        GstPad *queuePad = gst_element_get_static_pad(queue, "sink");
        gst_pad_add_probe(
            queuePad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer self) {
                auto *rig = static_cast<Rig *>(self);
                const GstClockTime level = rig->level();
                std::lock_guard lock(rig->mutex);
                rig->handOns.push_back({rig->found, level});
                rig->handing = false;
                rig->changed.notify_all();
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(queuePad);
    }
    ~Rig()
    {
        if (feed)
            feed->setHolding(false);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        feed.reset();
        gst_object_unref(queue);
        gst_object_unref(pipeline);
        gst_object_unref(clock);
    }
    void play()
    {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
    }
    GstClockTime level() const
    {
        guint64 time = 0;
        g_object_get(queue, "current-level-time", &time, nullptr);
        return time;
    }
    // Waits until `ready` holds for what the probes have seen; false if it never did.
    template <typename Ready> bool waitUntil(Ready ready)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, k_hang, [&] { return ready(); });
    }
    // The source waits in the feed: it has handed on a buffer at the high mark or above that
    // has not gone into the queue, and its thread sleeps while the sink waits for the clock.
    // Nothing else then holds the queue's lock, so the feed's wait is the one place where that
    // thread can sleep: until then it may still be on its way to the feed, which has yet to
    // read the level for itself, and the clock must not move.
    bool waitUntilHeld()
    {
        const auto deadline = std::chrono::steady_clock::now() + k_hang;
        while (std::chrono::steady_clock::now() < deadline) {
            pid_t thread = 0;
            {
                std::lock_guard lock(mutex);
                if (handing && found >= k_high)
                    thread = sourceThread;
            }
            if (thread && gst_test_clock_peek_id_count(clock) > 0 && isAsleep(thread))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static bool isAsleep(pid_t thread)
    {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        // "tid (name) S ...": the state follows the name, which may hold spaces.
        const QByteArray line = stat.readAll();
        const qsizetype state = line.lastIndexOf(')') + 2;
        return state >= 2 && state < line.size() && line.at(state) == 'S';
    }
    // The source waits for the queue alone: nothing is being handed on and the queue is full.
    bool waitUntilFull()
    {
        const auto deadline = std::chrono::steady_clock::now() + k_hang;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex);
                if (!handing && level() >= k_queueMax)
                    return true;
            }
            // The queue's own wait for room has no probe to tell us of it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Lets the sink play its next buffer: the clock moves on to exactly the time it waits for.
    bool playOneBuffer()
    {
        return gst_test_clock_timed_wait_for_multiple_pending_ids(clock, 1, 10000, nullptr)
            && gst_test_clock_crank(clock);
    }
    std::vector<HandOn> handedOn()
    {
        std::lock_guard lock(mutex);
        return handOns;
    }
    std::size_t handedOnCount()
    {
        std::lock_guard lock(mutex);
        return handOns.size();
    }

    GstElement *pipeline = nullptr;
    GstTestClock *clock = nullptr;
    GstElement *queue = nullptr;
    std::unique_ptr<GstBurstFeed> feed;
    std::mutex mutex;
    std::condition_variable changed;
    bool handing = false;
    GstClockTime found = 0;
    pid_t sourceThread = 0;
    std::vector<HandOn> handOns;
};

double ms(GstClockTime time)
{
    return double(time) / GST_MSECOND;
}
} // namespace

class TestGstBurstFeed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { gst_init(nullptr, nullptr); }
    void refillsFromTheLowMark_data();
    void refillsFromTheLowMark();
    void heldSourceGoesAtOnce_data();
    void heldSourceGoesAtOnce();
};

void TestGstBurstFeed::refillsFromTheLowMark_data()
{
    QTest::addColumn<bool>("holding");
    QTest::newRow("held") << true;
    QTest::newRow("not held (paused, going down)") << false;
}

void TestGstBurstFeed::refillsFromTheLowMark()
{
    QFETCH(bool, holding);
    Rig rig;
    QVERIFY(rig.feed);
    rig.feed->setHolding(holding);
    rig.play();
    const auto heldAtTheTop = [](const std::vector<HandOn> &handOns) {
        return std::count_if(handOns.begin(), handOns.end(),
                             [](const HandOn &h) { return h.found >= k_high; });
    };
    // The sink plays one buffer at a time, each once the source has done what it does about
    // the last: held, it waits at the high mark; not held, the queue itself is full again.
    int played = 0;
    while (played < 1000 && (holding ? heldAtTheTop(rig.handedOn()) < 4 : played < 100)) {
        if (holding)
            QVERIFY2(rig.waitUntilHeld(), "the source was not held at the high mark");
        else
            QVERIFY2(rig.waitUntilFull(), "the source did not top the queue up");
        QVERIFY2(rig.playOneBuffer(), "the sink did not wait for its next buffer");
        ++played;
    }
    const std::vector<HandOn> handOns = rig.handedOn();
    QVERIFY(handOns.size() > 50);
    const auto [fewest, most] = std::minmax_element(
        handOns.begin(), handOns.end(),
        [](const HandOn &a, const HandOn &b) { return a.found < b.found; });
    qInfo("%d buffers played, %zu handed on, found the queue at %.0f to %.0f ms", played,
          handOns.size(), ms(fewest->found), ms(most->found));
    if (holding) {
        // Each buffer that found the queue at the high mark waited until the output had played
        // it down to the low one, and the queue never held more than one buffer above the high.
        for (const HandOn &h : handOns) {
            QVERIFY2(h.found < k_high + k_buffer, qPrintable(QString::number(ms(h.found))));
            if (h.found >= k_high)
                QVERIFY2(h.let <= k_low, qPrintable(QStringLiteral("found at %1 ms, let in at %2 ms")
                                                        .arg(ms(h.found)).arg(ms(h.let))));
        }
        QVERIFY(heldAtTheTop(handOns) >= 4);
    } else {
        // Topped up buffer by buffer, as the queue does by itself: never kept back to the low
        // mark, and above the high one most of the time.
        for (const HandOn &h : handOns) {
            if (h.found >= k_high)
                QVERIFY2(h.let > k_low, qPrintable(QStringLiteral("found at %1 ms, let in at %2 ms")
                                                       .arg(ms(h.found)).arg(ms(h.let))));
        }
        QVERIFY(heldAtTheTop(handOns) >= 50);
    }
}

void TestGstBurstFeed::heldSourceGoesAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("flushing seek") << "seek";
    QTest::newRow("let go, then stopped") << "stop";
    QTest::newRow("queue's pad shut down") << "deactivate";
}

void TestGstBurstFeed::heldSourceGoesAtOnce()
{
    QFETCH(QString, how);
    // Only a pad shut down behind the feed's back is found by looking again.
    Rig rig(how == "deactivate" ? std::chrono::milliseconds(100) : k_noRecheck);
    QVERIFY(rig.feed);
    rig.feed->setHolding(true);
    rig.play();
    // The clock stands, so nothing plays the queue down: once held, the source stays held
    // until what is tried here lets it go.
    QVERIFY2(rig.waitUntilHeld(), "the source was not held at the high mark");
    if (how == "seek") {
        const std::size_t from = rig.handedOnCount();
        {
            Watchdog watchdog("a flushing seek");
            QVERIFY(gst_element_seek_simple(rig.pipeline, GST_FORMAT_TIME,
                                            GstSeekFlags(GST_SEEK_FLAG_FLUSH), 0));
            QCOMPARE(gst_element_get_state(rig.pipeline, nullptr, nullptr, 10 * GST_SECOND),
                     GST_STATE_CHANGE_SUCCESS);
        }
        // Flushed empty, the queue is filled again up to the high mark and the output plays on.
        QVERIFY(rig.waitUntil([&] { return rig.handOns.size() > from + 20; }));
        QVERIFY2(rig.waitUntilHeld(), "the source was not held at the high mark again");
        for (int i = 0; i < 5; ++i)
            QVERIFY2(rig.playOneBuffer(), "the sink did not play on after the seek");
    } else if (how == "stop") {
        Watchdog watchdog("stopping the pipeline");
        rig.feed->setHolding(false);
        QCOMPARE(gst_element_set_state(rig.pipeline, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
    } else {
        Watchdog watchdog("shutting down the queue's pad");
        GstPad *pad = gst_element_get_static_pad(rig.queue, "sink");
        QVERIFY(gst_pad_set_active(pad, FALSE));
        gst_object_unref(pad);
    }
}

QTEST_GUILESS_MAIN(TestGstBurstFeed)
#include "tst_gst_burst_feed.moc"
