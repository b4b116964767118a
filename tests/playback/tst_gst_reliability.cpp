// The real GStreamer output under repeated use: nothing piles up over many starts and many
// gapless ends, a failing track ends once, and an unreadable file says why. It plays into a
// PulseAudio server of this test's own.

#include "audio_fixtures.h"
#include "gst_playback_rig.h"
#include "playback_log_capture.h"
#include "private_pulse_server.h"
#include "process_figures.h"
#include "sink_recorder.h"

#include "playback/gst_audio_output.h"
#include "playback/gst_pipeline.h"

#include <QFile>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int k_wait = 15000;

// The track just started has begun to play by its own clock, as a person clicking on would
// hear it: the switch away from it is a fade of a sounding pipeline.
bool hasBegunToPlay(AudioPlayerController &controller)
{
    return QTest::qWaitFor([&] {
        controller.refreshProgress();
        return controller.playbackProgress() > 0.0;
    }, k_wait);
}

// The fewest live elements seen while two more tracks end: during gapless play the next file's
// elements come and the last one's go, so a single look can land in the middle of that.
int fewestElementsOverTwoEnds(const int &ends)
{
    int fewest = GstPlaybackPipeline::liveElementCount();
    const int until = ends + 2;
    const bool ended = QTest::qWaitFor([&] {
        fewest = std::min(fewest, GstPlaybackPipeline::liveElementCount());
        return ends >= until;
    }, k_wait);
    return ended ? fewest : -1;
}

// Root reads any file; without these two capabilities the file's mode applies to it too.
class WithoutFileReadOverride
{
public:
    WithoutFileReadOverride()
    {
        if (geteuid() != 0)
            return;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileReadOverride()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};
} // namespace

class TestGstReliability : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void fiftyStartsLeaveNothingBehind();
    void gaplessEndsLeaveNothingBehind();
    void aFailingTrackEndsOnce();
    void unreadableFileIsAnOpenFailure();

private:
    PrivatePulseServer m_server;
};

void TestGstReliability::initTestCase()
{
    GstAudioOutput::initializeBackend();
    QVERIFY2(m_server.start(), "no PulseAudio server of our own");
}

void TestGstReliability::cleanup()
{
    // What a function played has faded out and gone before the next one starts.
    QTRY_COMPARE_WITH_TIMEOUT(GstPlaybackPipeline::liveCount(), 0, k_wait);
}

void TestGstReliability::fiftyStartsLeaveNothingBehind()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::focus}, 3), 2.0);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;
    controller.selectMood(Mood::focus);
    for (int i = 0; i < 5; ++i) {
        controller.playNextTrack();
        QVERIFY(hasBegunToPlay(controller));
    }
    // The tracks switched away from have faded out and gone.
    QTRY_COMPARE_WITH_TIMEOUT(GstPlaybackPipeline::liveCount(), 1, k_wait);
    const ProcessFigures warm = ProcessFigures::now();
    const int warmElements = GstPlaybackPipeline::liveElementCount();

    for (int i = 0; i < 50; ++i) {
        controller.playNextTrack();
        QVERIFY(controller.isPlaying());
        QVERIFY(hasBegunToPlay(controller));
    }
    QTRY_COMPARE_WITH_TIMEOUT(GstPlaybackPipeline::liveCount(), 1, k_wait);
    const ProcessFigures after = ProcessFigures::now();
    const int elements = GstPlaybackPipeline::liveElementCount();
    qInfo().noquote() << "after 5 starts:" << warm.toString();
    qInfo().noquote() << "after 55 starts:" << after.toString() << "elements:" << warmElements << "->" << elements;

    QCOMPARE(GstPlaybackPipeline::liveCount(), 1);
    // A leaking pipeline keeps two descriptors (its wake-up pipe) and some twenty elements.
    QVERIFY2(after.descriptors <= warm.descriptors + 2, qPrintable(after.toString()));
    // Every message kept holds the element that posted it, so elements are what pile up.
    QVERIFY(elements <= warmElements + 2);
}

void TestGstReliability::gaplessEndsLeaveNothingBehind()
{
    GstPlaybackRig rig(makeTestLibrary({Mood::tempo}, 3), 0.5);
    QVERIFY(rig.isValid());
    AudioPlayerController &controller = *rig.controller;
    const int &ends = rig.shownPositionCount();
    controller.selectMood(Mood::tempo);
    QTRY_VERIFY_WITH_TIMEOUT(ends >= 4, k_wait);
    const ProcessFigures warm = ProcessFigures::now();
    const int warmElements = fewestElementsOverTwoEnds(ends);
    QVERIFY(warmElements >= 0);

    QTRY_VERIFY_WITH_TIMEOUT(ends >= 16, 4 * k_wait);
    const int elements = fewestElementsOverTwoEnds(ends);
    QVERIFY(elements >= 0);
    const ProcessFigures after = ProcessFigures::now();
    qInfo().noquote() << "after 3 ends:" << warm.toString();
    qInfo().noquote() << "after 15 ends:" << after.toString() << "elements:" << warmElements << "->" << elements;

    QVERIFY(rig.consoleLines.isEmpty());
    QCOMPARE(GstPlaybackPipeline::liveCount(), 1);
    QVERIFY2(after.descriptors <= warm.descriptors + 2, qPrintable(after.toString()));
    // Each end used to keep its demuxer, its decoder and some forty messages (about twenty
    // elements an end). The one allowance is the next file's group of elements, which playbin
    // may be building at either look.
    QVERIFY(elements <= warmElements + 10);
}

void TestGstReliability::aFailingTrackEndsOnce()
{
    // A good track, then two files that are not audio: the first is queued into the running
    // pipeline and fails there, which must count as one end of track, not several.
    // 2 s, so that even on a busy machine the next file is named before playbin asks for it.
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::creative}, 3);
    GstPlaybackRig rig(library, 2.0);
    QVERIFY(rig.isValid());
    QVERIFY(AudioFixtures::writeText(rig.pathFor(library[Mood::creative].at(1)), "not audio\n"));
    QVERIFY(AudioFixtures::writeText(rig.pathFor(library[Mood::creative].at(2)), "nor this\n"));
    AudioPlayerController &controller = *rig.controller;
    PlaybackLogCapture playbackLog;
    SinkRecorder recorder;
    QVERIFY(recorder.start());

    controller.selectMood(Mood::creative);
    QVERIFY(controller.isPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(rig.consoleLines.size(), 1, k_wait);
    // The failure inside the running pipeline is not silent: it is on standard error, with
    // the file's name, apart from the console line of the failed start (which may come first).
    QTRY_VERIFY_WITH_TIMEOUT(!playbackLog.lines().isEmpty(), k_wait);
    for (const QString &line : playbackLog.lines()) {
        QVERIFY2(line.startsWith(QStringLiteral("Error playing creative-2.m4a: ")), qPrintable(line));
        QVERIFY(!line.contains(QLatin1Char('\n')));
    }
    // Whatever of the good track still sounds plays out, then a second of the sink's time goes
    // by in silence with the event loop running: a second end (the good track's own end of
    // stream, another error of the failing stream) would have been handled by then.
    const qint64 failedAt = recorder.mark();
    QTRY_VERIFY_WITH_TIMEOUT((recorder.poll(), recorder.firstQuietRun(failedAt, 0.001, 1000) >= 0),
                             k_wait);
    QCOMPARE(rig.consoleLines.size(), 1);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("2 / 3"));
    QCOMPARE(controller.statusDetail(), QStringLiteral("Playback unavailable"));

    // This start fails at once, and makes no pipeline that could report anything later.
    const int pipelines = GstPlaybackPipeline::liveCount();
    controller.playNextTrack();
    QCOMPARE(GstPlaybackPipeline::liveCount(), pipelines);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(rig.consoleLines.size(), 2);
    QCOMPARE(controller.playlistPositionText(), QStringLiteral("3 / 3"));
    for (const QString &line : rig.consoleLines)
        QVERIFY2(line.startsWith(QStringLiteral("Audio playback failed: ")), qPrintable(line));
}

void TestGstReliability::unreadableFileIsAnOpenFailure()
{
    std::map<Mood, QList<Track>> library = makeTestLibrary({Mood::focus}, 1);
    GstPlaybackRig rig(library, 1.0);
    QVERIFY(rig.isValid());
    const QString path = rig.pathFor(library[Mood::focus].first());
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    WithoutFileReadOverride asAnyUser;
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("this process reads files whatever their mode");

    rig.controller->selectMood(Mood::focus);
    QCOMPARE(rig.controller->statusDetail(), QStringLiteral("Playback unavailable"));
    QCOMPARE(rig.consoleLines,
             QStringList{QStringLiteral("Audio playback failed: Cannot read focus-1.m4a: "
                                        "Permission denied")});
}

QTEST_MAIN(TestGstReliability)
#include "tst_gst_reliability.moc"
