// Checks the content shipped in the repository's resources/ folder: every catalogue track
// decodes with GStreamer, has its mode's length and is audibly not silent; every cover and
// both tray icons decode. Loudness and peak limits are measured by tools/check-audio.
#include "library/catalog.h"
#include "library/mood.h"
#include "library/track.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <atomic>
#include <cmath>

namespace {

const QString resources = QStringLiteral(SOLVANE_SOURCE_RESOURCES);

// Sum of squares of decoded samples between two stream times, filled in by the fakesink's
// streaming thread and read only after the pipeline has been shut down.
struct RmsWindow
{
    GstClockTime from = 0;
    GstClockTime to = 0;
    double sumSquares = 0.0;
    qint64 samples = 0;
    std::atomic<bool> done{false};
};

void onHandoff(GstElement *, GstBuffer *buffer, GstPad *, gpointer data)
{
    auto *window = static_cast<RmsWindow *>(data);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts) || pts < window->from || window->done)
        return;
    if (pts >= window->to) {
        window->done = true;
        return;
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const auto *values = reinterpret_cast<const float *>(map.data);
    const gsize count = map.size / sizeof(float);
    for (gsize i = 0; i < count; ++i)
        window->sumSquares += double(values[i]) * values[i];
    window->samples += qint64(count);
    gst_buffer_unmap(buffer, &map);
}

bool waitFor(GstBus *bus, GstMessageType type)
{
    GstMessage *message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, GstMessageType(type | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == type;
    if (message)
        gst_message_unref(message);
    return ok;
}

// RMS in dBFS of a few seconds decoded from the given start; NaN when decoding failed.
double decodedRmsDb(const QString &path, GstClockTime start, GstClockTime length)
{
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(
        "filesrc name=src ! decodebin ! audioconvert ! audio/x-raw,format=F32LE "
        "! fakesink name=sink signal-handoffs=true sync=false",
        &error);
    if (!pipeline) {
        g_clear_error(&error);
        return std::nan("");
    }
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(src, "location", path.toUtf8().constData(), nullptr);
    RmsWindow window;
    window.from = start;
    window.to = start + length;
    g_signal_connect(sink, "handoff", G_CALLBACK(onHandoff), &window);
    GstBus *bus = gst_element_get_bus(pipeline);

    bool ok = gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
              && waitFor(bus, GST_MESSAGE_ASYNC_DONE);
    ok = ok && gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                       GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                       gint64(start))
         && waitFor(bus, GST_MESSAGE_ASYNC_DONE);
    ok = ok && gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    for (int i = 0; ok && !window.done && i < 400; ++i) {
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, 50 * GST_MSECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (message) {
            ok = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
            gst_message_unref(message);
            break;
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(sink);
    gst_object_unref(src);
    gst_object_unref(pipeline);
    if (!ok || window.samples == 0)
        return std::nan("");
    return 10.0 * std::log10(window.sumSquares / double(window.samples) + 1e-20);
}

} // namespace

class TestShippedContent : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void track_data();
    void track();
    void cover_data();
    void cover();
    void trayIcons();
};

void TestShippedContent::initTestCase()
{
    gst_init(nullptr, nullptr);
    QVERIFY2(QDir(resources).exists(), qPrintable(resources));
}

void TestShippedContent::track_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    for (Mood mood : allMoods()) {
        // Beds and drones run three to five minutes, the moving modes two to four.
        const bool slow = mood == Mood::relaxation || mood == Mood::focus;
        for (const Track &track : catalog().at(mood)) {
            QVERIFY(track.resourceName() && track.fileExtension());
            const QString file = *track.resourceName() + QLatin1Char('.') + *track.fileExtension();
            QTest::newRow(qPrintable(*track.resourceName()))
                << resources + QStringLiteral("/PreviewAudio/") + file << (slow ? 180.0 : 120.0)
                << (slow ? 300.0 : 240.0);
        }
    }
}

void TestShippedContent::track()
{
    QFETCH(QString, path);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));

    GError *error = nullptr;
    GstDiscoverer *discoverer = gst_discoverer_new(20 * GST_SECOND, &error);
    QVERIFY(discoverer);
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    g_clear_error(&error);
    QVERIFY(info);
    const GstDiscovererResult result = gst_discoverer_info_get_result(info);
    const double seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
    GList *audio = gst_discoverer_info_get_audio_streams(info);
    const int streams = int(g_list_length(audio));
    const int channels = audio ? int(gst_discoverer_audio_info_get_channels(
                                     GST_DISCOVERER_AUDIO_INFO(audio->data)))
                               : 0;
    gst_discoverer_stream_info_list_free(audio);
    gst_discoverer_info_unref(info);
    g_object_unref(discoverer);

    QCOMPARE(int(result), int(GST_DISCOVERER_OK));
    QCOMPARE(streams, 1);
    QCOMPARE(channels, 2);
    QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));

    // Four seconds from the middle: quiet ambient beds sit near -30 dBFS RMS, silence far lower.
    const double rms = decodedRmsDb(path, GstClockTime(seconds / 2 * GST_SECOND), 4 * GST_SECOND);
    QVERIFY2(std::isfinite(rms), "the middle of the track did not decode");
    QVERIFY2(rms > -45.0, qPrintable(QStringLiteral("RMS %1 dBFS").arg(rms)));
    QVERIFY2(rms < -6.0, qPrintable(QStringLiteral("RMS %1 dBFS").arg(rms)));
}

void TestShippedContent::cover_data()
{
    QTest::addColumn<QString>("path");
    for (Mood mood : allMoods()) {
        for (int index = 1; index <= 10; ++index) {
            const QString name = rawValue(mood) + QStringLiteral("-%1").arg(index, 2, 10, QLatin1Char('0'));
            QTest::newRow(qPrintable(name)) << resources + QStringLiteral("/CoverImages/") + name
                                                   + QStringLiteral(".png");
        }
    }
}

void TestShippedContent::cover()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.width(), image.height());
    QVERIFY(image.width() >= 256 && image.width() <= 1200);
}

void TestShippedContent::trayIcons()
{
    const QImage normal(resources + QStringLiteral("/MenuBarIcon.png"));
    const QImage doubled(resources + QStringLiteral("/MenuBarIcon@2x.png"));
    QVERIFY(!normal.isNull());
    QVERIFY(!doubled.isNull());
    QCOMPARE(normal.size(), QSize(22, 22));
    QCOMPARE(doubled.size(), QSize(44, 44));
    QVERIFY(normal.hasAlphaChannel());
}

QTEST_GUILESS_MAIN(TestShippedContent)
#include "tst_shipped_content.moc"
