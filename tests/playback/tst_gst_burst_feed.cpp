// The decoder's feed against real GStreamer: a source into a one-second queue, played out in
// real time by a synchronised sink. Held, the source refills the queue in bursts from the low
// mark; a held source goes as soon as it is flushed, let go or shut down, so that nothing
// waiting for its thread (a seek, a state change on the main thread) is kept waiting.

#include "playback/gst_burst_feed.h"

#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
constexpr GstClockTime k_low = 300 * GST_MSECOND;
constexpr GstClockTime k_high = 800 * GST_MSECOND;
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

struct Rig
{
    explicit Rig(std::chrono::milliseconds recheck = k_noRecheck)
    {
        pipeline = gst_parse_launch("audiotestsrc name=source samplesperbuffer=1024 ! "
                                    "audio/x-raw,rate=44100,channels=2 ! "
                                    "queue name=queue max-size-buffers=0 max-size-bytes=0 "
                                    "max-size-time=1000000000 ! fakesink sync=true",
                                    nullptr);
        queue = gst_bin_get_by_name(GST_BIN(pipeline), "queue");
        feed = GstBurstFeed::attach(queue, k_low, k_high, recheck);
        GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        GstPad *pad = gst_element_get_static_pad(source, "src");
        // The level the source finds each time it hands on a buffer.
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer self) {
                auto *rig = static_cast<Rig *>(self);
                guint64 level = 0;
                g_object_get(rig->queue, "current-level-time", &level, nullptr);
                std::lock_guard lock(rig->mutex);
                rig->levels.push_back(level);
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(pad);
        gst_object_unref(source);
    }
    ~Rig()
    {
        if (feed)
            feed->setHolding(false);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        feed.reset();
        gst_object_unref(queue);
        gst_object_unref(pipeline);
    }
    void play()
    {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
    }
    std::vector<guint64> levelsSince(std::size_t first)
    {
        std::lock_guard lock(mutex);
        return {levels.begin() + qint64(std::min(first, levels.size())), levels.end()};
    }
    std::size_t handedOn()
    {
        std::lock_guard lock(mutex);
        return levels.size();
    }
    // Plays until the queue has been full long enough that a held source is waiting.
    void playUntilHeld()
    {
        play();
        QTRY_VERIFY_WITH_TIMEOUT(levelsSince(0).size() > 10 && levelsSince(0).back() >= k_high - 30 * GST_MSECOND, 10000);
        QTest::qWait(200);
    }

    GstElement *pipeline = nullptr;
    GstElement *queue = nullptr;
    std::unique_ptr<GstBurstFeed> feed;
    std::mutex mutex;
    std::vector<guint64> levels;
};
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
    QTest::qWait(1500); // the queue fills up first
    const std::size_t from = rig.handedOn();
    QTest::qWait(2500);
    const std::vector<guint64> levels = rig.levelsSince(from);
    QVERIFY(levels.size() > 50);
    const auto [fewest, most] = std::minmax_element(levels.begin(), levels.end());
    qInfo("%zu buffers handed on, at queue levels from %.0f to %.0f ms", levels.size(),
          double(*fewest) / GST_MSECOND, double(*most) / GST_MSECOND);
    if (holding) {
        // Refilled only once the output has played it down to the low mark (one buffer of
        // slack), and up to the high one.
        QVERIFY(*fewest <= k_low + 30 * GST_MSECOND);
        QVERIFY(*most >= k_high - 30 * GST_MSECOND);
        QVERIFY(*most < k_high + 30 * GST_MSECOND);
    } else {
        // Topped up buffer by buffer, as the queue does by itself.
        QVERIFY(*fewest > 900 * GST_MSECOND);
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
    rig.playUntilHeld();
    if (QTest::currentTestFailed())
        return;
    if (how == "seek") {
        {
            Watchdog watchdog("a flushing seek");
            QVERIFY(gst_element_seek_simple(rig.pipeline, GST_FORMAT_TIME,
                                            GstSeekFlags(GST_SEEK_FLAG_FLUSH), 0));
            QCOMPARE(gst_element_get_state(rig.pipeline, nullptr, nullptr, 10 * GST_SECOND),
                     GST_STATE_CHANGE_SUCCESS);
        }
        // Flushed empty, the queue is filled again and the output plays on.
        const std::size_t from = rig.handedOn();
        QTRY_VERIFY_WITH_TIMEOUT(rig.handedOn() > from + 20, 5000);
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
