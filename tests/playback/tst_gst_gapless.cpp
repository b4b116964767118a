// The end of a track runs into the next one in the real GStreamer output, with no hole in
// what reaches the null sink of a PulseAudio server of this test's own, wrapping from the last
// track to the first; the join is sample-exact with either AAC decoder.

#include "audio_fixtures.h"
#include "gst_playback_rig.h"
#include "private_pulse_server.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_gapless_trimmer.h"
#include "playback/gst_pipeline.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <numeric>
#include <cstring>
#include <vector>

namespace {
// Ranks one AAC decoder above the other for as long as it lives, so that decodebin picks it.
class ForcedDecoder
{
public:
    explicit ForcedDecoder(const char *name)
    {
        for (const char *candidate : {"faad", "avdec_aac"}) {
            GstPluginFeature *feature = gst_registry_lookup_feature(gst_registry_get(), candidate);
            if (!feature)
                continue;
            m_saved.push_back({feature, gst_plugin_feature_get_rank(feature)});
            if (std::strcmp(candidate, name) == 0) {
                m_found = true;
                gst_plugin_feature_set_rank(feature, GST_RANK_PRIMARY + 100);
            }
        }
    }
    ~ForcedDecoder()
    {
        for (auto [feature, rank] : m_saved) {
            gst_plugin_feature_set_rank(feature, rank);
            gst_object_unref(feature);
        }
    }
    bool found() const { return m_found; }

private:
    std::vector<std::pair<GstPluginFeature *, guint>> m_saved;
    bool m_found = false;
};

QString uriFor(const QString &path)
{
    gchar *uri = gst_filename_to_uri(path.toUtf8().constData(), nullptr);
    const QString result = QString::fromUtf8(uri);
    g_free(uri);
    return result;
}

// Plays `files` back to back in one playbin, as the player does (the next file is handed over
// when playbin is about to finish, the trimmer sits on the decoder), as fast as it decodes, and
// returns the first channel of everything that reached the sink, at the files' own rate.
struct BackToBack
{
    QStringList files;
    qsizetype next = 1;
    std::vector<float> samples;
    QString decoder;
    QString error;

    static void onElementSetup(GstElement *, GstElement *element, gpointer self)
    {
        GstElementFactory *factory = gst_element_get_factory(element);
        const gchar *klass = factory
            ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS)
            : nullptr;
        if (klass && strstr(klass, "Decoder") && strstr(klass, "Audio")) {
            static_cast<BackToBack *>(self)->decoder = QString::fromUtf8(GST_OBJECT_NAME(factory));
            GstGaplessTrimmer::attach(element);
        }
    }
    static void onAboutToFinish(GstElement *playbin, gpointer self)
    {
        auto *run = static_cast<BackToBack *>(self);
        if (run->next < run->files.size())
            g_object_set(playbin, "uri", uriFor(run->files.at(run->next++)).toUtf8().constData(),
                         nullptr);
    }
    static void onHandoff(GstElement *, GstBuffer *buffer, GstPad *, gpointer self)
    {
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        const auto *frames = reinterpret_cast<const float *>(map.data);
        for (gsize i = 0; i < map.size / (2 * sizeof(float)); ++i)
            static_cast<BackToBack *>(self)->samples.push_back(frames[2 * i]);
        gst_buffer_unmap(buffer, &map);
    }

    bool run()
    {
        GstElement *playbin = gst_element_factory_make("playbin", nullptr);
        GError *parseError = nullptr;
        GstElement *sink = gst_parse_bin_from_description(
            "audioconvert ! audio/x-raw,format=F32LE,layout=interleaved,channels=2 "
            "! fakesink name=out sync=false signal-handoffs=true",
            TRUE, &parseError);
        if (!playbin || !sink) {
            error = parseError ? QString::fromUtf8(parseError->message)
                               : QStringLiteral("no playbin");
            g_clear_error(&parseError);
            return false;
        }
        GstElement *out = gst_bin_get_by_name(GST_BIN(sink), "out");
        g_signal_connect(out, "handoff", G_CALLBACK(&BackToBack::onHandoff), this);
        gst_object_unref(out);
        g_object_set(playbin, "flags", 0x2, "audio-sink", sink, "uri",
                     uriFor(files.at(0)).toUtf8().constData(), nullptr);
        g_signal_connect(playbin, "element-setup", G_CALLBACK(&BackToBack::onElementSetup), this);
        g_signal_connect(playbin, "about-to-finish", G_CALLBACK(&BackToBack::onAboutToFinish),
                         this);
        gst_element_set_state(playbin, GST_STATE_PLAYING);
        GstBus *bus = gst_element_get_bus(playbin);
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (!message) {
            error = QStringLiteral("no end of stream within 60 s");
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *gstError = nullptr;
            gst_message_parse_error(message, &gstError, nullptr);
            error = QString::fromUtf8(gstError->message);
            g_clear_error(&gstError);
        }
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
        return error.isEmpty();
    }
};

// The largest step from one recorded sample to the next in [from, to), full scale 1.
double largestStep(const QVector<qint16> &samples, qint64 from, qint64 to)
{
    int largest = 0;
    for (qint64 i = std::max<qint64>(1, from); i < std::min<qint64>(to, samples.size()); ++i)
        largest = std::max(largest, std::abs(int(samples[i]) - int(samples[i - 1])));
    return largest / 32768.0;
}
} // namespace

class TestGstGapless : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void tracksFollowEachOtherWithoutAHole();
    void decodedAudioIsExactlyWhatWasEncoded_data();
    void decodedAudioIsExactlyWhatWasEncoded();
    void joinsAreSampleExactAtTheSink_data();
    void joinsAreSampleExactAtTheSink();
    void switchingModeAfterTheNextFileWasQueuedWins();
    void positionAtASwitchIsTheNewTracks();

private:
    PrivatePulseServer m_server;
};

void TestGstGapless::initTestCase()
{
    GstAudioOutput::initializeBackend();
    QVERIFY2(m_server.start(), "no PulseAudio server of our own");
}

void TestGstGapless::cleanup()
{
    // What a function played has faded out and gone before the next one starts.
    QTRY_COMPARE_WITH_TIMEOUT(GstPlaybackPipeline::liveCount(), 0, 10000);
}

void TestGstGapless::tracksFollowEachOtherWithoutAHole()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 3), 1.5);
    QVERIFY(rig.isValid());
    SinkRecorder recorder;
    QVERIFY(recorder.start());
    AudioPlayerController &controller = *rig.controller;

    const QStringList &positions = rig.shownPositions();
    controller.selectMood(Mood::focus);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    const QList<Track> tracks = controller.playlistTracks();

    // Three ends of track: 1 -> 2 -> 3 -> 1, then a moment of the wrapped first track.
    QTRY_VERIFY_WITH_TIMEOUT(positions.size() >= 4, 15000);
    QCOMPARE(positions.mid(0, 4),
             (QStringList{"1 / 3", "2 / 3", "3 / 3", "1 / 3"}));
    QCOMPARE(controller.currentTrack(), std::optional<Track>(tracks.at(0)));
    // The clock follows the new track in the same pipeline: it starts again near zero. Read
    // by hand at once, not at the timer's next tick.
    QTRY_VERIFY_WITH_TIMEOUT((controller.refreshProgress(), controller.playbackProgress() > 0.0),
                             5000);
    QVERIFY2(controller.playbackProgress() < 0.6, qPrintable(QString::number(controller.playbackProgress())));
    QCOMPARE(controller.durationText(), QStringLiteral("0:02"));
    QVERIFY(controller.isPlaying());
    // Half a second of the wrapped first track is recorded as well.
    QVERIFY(recorder.waitForSamples(recorder.mark() + SinkRecorder::samplesIn(500)));
    QVERIFY(rig.consoleLines.isEmpty());

    const qint64 start = recorder.firstLoudSample(0, 0.05);
    QVERIFY(start >= 0);
    const qint64 end = recorder.sampleCount() - SinkRecorder::sampleRate / 10;
    // A hole is a run of near-silence of at least 1 ms; a sine crosses zero far faster.
    const QList<double> holes = recorder.holesMs(start, end, 0.01, 1.0);
    qInfo() << "holes (ms) between tracks:" << holes;
    for (double hole : holes)
        QVERIFY2(hole <= 10.0, qPrintable(QStringLiteral("a hole of %1 ms").arg(hole)));
}

void TestGstGapless::decodedAudioIsExactlyWhatWasEncoded_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::newRow("faad") << QStringLiteral("faad");
    QTest::newRow("libav") << QStringLiteral("avdec_aac");
}

void TestGstGapless::decodedAudioIsExactlyWhatWasEncoded()
{
    // Files of a 440 Hz sine from phase zero, played back to back: the sink must get exactly
    // their samples, each where the encoder had it. The edit list gives a track's length in
    // milliseconds; 66157 samples is 1500.16 ms, which only the frame table gives exactly.
    QFETCH(QString, decoder);
    GstAudioOutput::initializeBackend();
    ForcedDecoder forced(decoder.toUtf8().constData());
    if (!forced.found())
        QSKIP(qPrintable(decoder + QStringLiteral(" is not installed")));
    QTemporaryDir folder;
    constexpr double amplitude = 0.5;
    const QList<qint64> lengths{66150, 66157, 44100};
    BackToBack run;
    for (qint64 length : lengths) {
        run.files << folder.filePath(QStringLiteral("%1.m4a").arg(length));
        QVERIFY(AudioFixtures::writeToneOfSamples(run.files.last(), length, 440, amplitude));
    }
    QVERIFY2(run.run(), qPrintable(run.error));
    QCOMPARE(run.decoder, decoder);
    QCOMPARE(qint64(run.samples.size()),
             std::accumulate(lengths.begin(), lengths.end(), qint64(0)));

    // A sample out of place anywhere would leave an error of up to the sine's step between
    // samples (0.031 here) at every zero crossing after it; the codec's own error is far less.
    double squares = 0;
    double worst = 0;
    std::size_t i = 0;
    for (qint64 length : lengths) {
        for (qint64 n = 0; n < length; ++n, ++i) {
            const double error =
                run.samples[i] - amplitude * std::sin(2 * M_PI * 440 * double(n) / 44100);
            squares += error * error;
            worst = std::max(worst, std::abs(error));
        }
    }
    const double rms = std::sqrt(squares / double(run.samples.size()));
    qInfo() << decoder << "error against the sine: rms" << rms << "largest" << worst;
    QVERIFY2(rms < 0.003, qPrintable(QString::number(rms)));
}

void TestGstGapless::joinsAreSampleExactAtTheSink_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::newRow("faad") << QStringLiteral("faad");
    QTest::newRow("libav") << QStringLiteral("avdec_aac");
}

void TestGstGapless::joinsAreSampleExactAtTheSink()
{
    // Three 3 s files of a 330 Hz sine (whole cycles, starting at phase zero) played through the
    // player: a sample-exact join is a sine without a kink. A sample lost or repeated at a zero
    // crossing makes a step about twice the sine's steepest; the codec and the sink's resampler
    // stay well within 1.5 times.
    constexpr double allowedFactor = 1.5;
    QFETCH(QString, decoder);
    GstAudioOutput::initializeBackend();
    ForcedDecoder forced(decoder.toUtf8().constData());
    if (!forced.found())
        QSKIP(qPrintable(decoder + QStringLiteral(" is not installed")));
    constexpr double seconds = 3.0;
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 3), seconds);
    QVERIFY(rig.isValid());
    SinkRecorder recorder;
    QVERIFY(recorder.start());
    AudioPlayerController &controller = *rig.controller;
    const QStringList &positions = rig.shownPositions();
    controller.selectMood(Mood::focus);
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playing"));
    QTRY_VERIFY_WITH_TIMEOUT(positions.size() >= 4, 20000);
    QCOMPARE(positions.mid(0, 4), (QStringList{"1 / 3", "2 / 3", "3 / 3", "1 / 3"}));

    recorder.poll();
    const qint64 start = recorder.firstLoudSample(0, 0.05);
    QVERIFY(start >= 0);
    const qint64 track = qint64(seconds * SinkRecorder::sampleRate);
    const qint64 end = start + 3 * track + SinkRecorder::sampleRate / 2;
    QVERIFY2(recorder.waitForSamples(end), "the recording ends before the third join");
    const QVector<qint16> &samples = recorder.samples();
    const double sineStep = largestStep(samples, start + track / 4, start + 3 * track / 4);
    QVERIFY(sineStep > 0.005);
    // Each join lies near a whole number of tracks after the first sample; lost samples would
    // move it, so each is looked for within 150 ms.
    const qint64 reach = SinkRecorder::sampleRate * 15 / 100;
    QStringList ratios;
    for (int join = 1; join <= 3; ++join) {
        const qint64 at = start + join * track;
        const double step = largestStep(samples, at - reach, at + reach);
        ratios << QString::number(step / sineStep, 'f', 2);
        QVERIFY2(step <= allowedFactor * sineStep,
                 qPrintable(QStringLiteral("join %1: a step of %2, the sine's own is %3")
                                .arg(join).arg(step).arg(sineStep)));
    }
    qInfo() << decoder << "largest step at each join, in sine steps:" << ratios;
    QVERIFY2(largestStep(samples, start + 1, end) <= allowedFactor * sineStep,
             "a step larger than the sine's between the joins");
    const QList<double> holes = recorder.holesMs(start, end, 0.01, 1.0);
    QVERIFY2(holes.isEmpty(), qPrintable(QStringLiteral("holes (ms): %1").arg(
                                  QString::number(holes.value(0)))));
}

void TestGstGapless::switchingModeAfterTheNextFileWasQueuedWins()
{
    // Long enough that a busy machine still switches well before the first track ends.
    GstPlaybackRig rig(makeTestLibrary({Mood::focus, Mood::tempo}, 3), 4.0);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;
    controller.selectMood(Mood::focus);
    // Half way through, playbin has already been handed the next focus file (it asks as soon
    // as it has read the whole of a short file).
    QTRY_VERIFY_WITH_TIMEOUT(controller.playbackProgress() >= 0.5, 10000);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 3"));

    controller.selectMood(Mood::tempo);
    const Track first = controller.playlistTracks().at(0);
    QCOMPARE(controller.currentTrack(), std::optional<Track>(first));
    // By the tempo track's own clock, well past where the focus track (at most 2 s from its end
    // at the switch) would have ended: the tempo track is still the one.
    QTRY_VERIFY_WITH_TIMEOUT((controller.refreshProgress(), controller.playbackProgress() >= 0.6),
                             10000);
    QCOMPARE(controller.currentMood(), std::optional<Mood>(Mood::tempo));
    QCOMPARE(controller.currentTrack(), std::optional<Track>(first));
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("1 / 3"));
    QVERIFY(controller.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(controller.playlistPositionText() == QStringLiteral("2 / 3"), 10000);
    QCOMPARE(controller.currentMood(), std::optional<Mood>(Mood::tempo));
}

namespace {
// Holds back every segment after the first on the streaming thread, as a busy machine may,
// so that the switch to the next file is announced while the sink still has the old one.
GstPadProbeReturn delaySegments(GstPad *, GstPadProbeInfo *info, gpointer seen)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT && ++*static_cast<int *>(seen) > 1)
        g_usleep(400 * 1000);
    return GST_PAD_PROBE_OK;
}
} // namespace

void TestGstGapless::positionAtASwitchIsTheNewTracks()
{
    GstAudioOutput::initializeBackend();
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.m4a"));
    const QString second = folder.filePath(QStringLiteral("second.m4a"));
    QVERIFY(AudioFixtures::writeTone(first, 1.5, 440));
    QVERIFY(AudioFixtures::writeTone(second, 1.5, 660));
    QString error;
    std::shared_ptr<GstPlaybackPipeline> pipeline = GstPlaybackPipeline::open(first, &error, 5000);
    QVERIFY2(pipeline, qPrintable(error));

    GstElement *sink = nullptr;
    g_object_get(pipeline->element(), "audio-sink", &sink, nullptr);
    QVERIFY(sink);
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    int segments = 1; // the first file's segment went by while it prerolled
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &delaySegments, &segments,
                      nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);

    std::optional<double> positionAtSwitch;
    QObject::connect(pipeline.get(), &GstPlaybackPipeline::trackEnded, pipeline.get(), [&] {
        if (!positionAtSwitch)
            positionAtSwitch = pipeline->position();
    });
    pipeline->setUpcomingFile(second);
    pipeline->play();
    QTRY_VERIFY_WITH_TIMEOUT(positionAtSwitch.has_value(), 10000);
    QCOMPARE(pipeline->currentFile(), second);
    QVERIFY2(*positionAtSwitch < 0.3, qPrintable(QString::number(*positionAtSwitch)));
    // Once the new track sounds, its own clock runs.
    QTRY_VERIFY_WITH_TIMEOUT(pipeline->position() > 0.2, 5000);
    QVERIFY(pipeline->position() < 1.5);
}

QTEST_MAIN(TestGstGapless)
#include "tst_gst_gapless.moc"
