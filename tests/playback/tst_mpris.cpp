#include "playback_fakes.h"
#include "private_bus.h"

#include "library/cover_images.h"
#include "library/resource_locator.h"
#include "playback/audio_player_controller.h"
#include "playback/mpris_service.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstring>

// MPRIS on a bus of this test's own, read and driven by two independent clients: QtDBus calls
// from a second connection of this process, and playerctl. The progress clock is driven here
// (refreshProgress(), as each tick does), so that what must stay unsaid is checked after a
// known number of ticks rather than after a wait.
namespace {
// Only limits a hang: a loaded machine may take seconds for a round trip through the bus.
constexpr int k_deadline = 20000;
const QString k_name = QString::fromLatin1(MprisService::serviceName);
const QString k_path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString k_root = QStringLiteral("org.mpris.MediaPlayer2");
const QString k_player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QList<QColor> k_coverColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan,
                                      Qt::magenta, Qt::gray, Qt::darkRed, Qt::darkGreen,
                                      Qt::darkBlue};

// A controller over fake players with the real MPRIS service; the covers come from the
// process-wide locator the test case sets up.
struct MprisRig : FakePlaybackRig
{
    MprisRig() : FakePlaybackRig(makeTestLibrary({Mood::focus, Mood::tempo}, 16), &MprisService::addTo) {}
};

class ChangeRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QVariantMap> changes;
public Q_SLOTS:
    void record(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == k_player)
            changes.append(changed);
    }
};
} // namespace

class TestMpris : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void nameAndPropertiesAfterFirstStart();
    void commandsReachController();
    void eleventhTrackSharesTenthCover();
    void tempoArtist();
    void changesOnlyWhenSomethingChanges();
    void takenNameFallsBackToInstance();
    void playsWithoutSessionBus();

private:
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &args = {}, const QString &service = k_name);
    QVariant property(const QString &interface, const QString &name,
                      const QString &service = k_name);
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(k_player, "Metadata")); }
    QString playerctl(const QStringList &args);
    // A round trip to the service: whatever it sent before its answer has reached this
    // client's slots once it returns.
    bool allSignalsDelivered();

    QDBusConnection m_client = QDBusConnection(QString());
    QTemporaryDir m_covers;
    QTemporaryDir m_cache;
};

void TestMpris::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the private bus did not answer");
    m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QVERIFY(m_client.isConnected());
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    QDir(m_covers.path()).mkpath(QStringLiteral("CoverImages"));
    for (Mood mood : {Mood::focus, Mood::tempo})
        for (int n = 1; n <= 10; ++n) {
            QImage image(16 + n, 16, QImage::Format_RGB32);
            image.fill(k_coverColours.at(n - 1));
            QVERIFY(image.save(m_covers.filePath(
                QStringLiteral("CoverImages/%1.png").arg(coverImageName(mood, n)))));
        }
    ResourceLocator::setMain(ResourceLocator(m_covers.path()));
}

QDBusMessage TestMpris::call(const QString &interface, const QString &method,
                             const QVariantList &args, const QString &service)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, k_path, interface, method);
    message.setArguments(args);
    // Asynchronous: the service answers from this very thread, so a blocking call would stall.
    QDBusPendingCall pending = m_client.asyncCall(message);
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished())
        finished.wait(k_deadline);
    return pending.reply();
}

QVariant TestMpris::property(const QString &interface, const QString &name, const QString &service)
{
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name}, service);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QString TestMpris::playerctl(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"),
                                                           QStringLiteral("solvane")} + args);
    // Waited for with the event loop running, since this process is the player it talks to.
    QSignalSpy finished(&process, &QProcess::finished);
    if (!process.waitForStarted(k_deadline))
        return QStringLiteral("<playerctl did not start>");
    if (finished.isEmpty())
        finished.wait(k_deadline);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool TestMpris::allSignalsDelivered()
{
    // The service sends its signals and its answers on one connection, the bus keeps their
    // order, and this client's slots are called in the order its messages came in.
    return property(k_player, QStringLiteral("PlaybackStatus")).isValid() && runPostedWork();
}

void TestMpris::nameAndPropertiesAfterFirstStart()
{
    MprisRig rig;
    AudioPlayerController &c = *rig.controller;
    QVERIFY(!m_client.interface()->isServiceRegistered(k_name));
    c.selectMood(Mood::focus);
    QVERIFY(m_client.interface()->isServiceRegistered(k_name));

    QCOMPARE(property(k_root, "Identity").toString(), "Solvane");
    QCOMPARE(property(k_root, "DesktopEntry").toString(), "solvane");
    for (const char *flag : {"CanQuit", "CanRaise", "HasTrackList"})
        QCOMPARE(property(k_root, flag), QVariant(false));
    QCOMPARE(property(k_root, "SupportedUriSchemes").toStringList(), QStringList());
    QCOMPARE(property(k_root, "SupportedMimeTypes").toStringList(), QStringList());

    QCOMPARE(property(k_player, "PlaybackStatus").toString(), "Playing");
    for (const char *rate : {"Rate", "MinimumRate", "MaximumRate"})
        QCOMPARE(property(k_player, rate), QVariant(1.0));
    for (const char *yes : {"CanPlay", "CanPause", "CanControl"})
        QCOMPARE(property(k_player, yes), QVariant(true));
    for (const char *no : {"CanGoNext", "CanGoPrevious", "CanSeek"})
        QCOMPARE(property(k_player, no), QVariant(false));
    QCOMPARE(property(k_player, "Volume").toDouble(), 0.65);
    c.setVolume(0.3);
    QCOMPARE(property(k_player, "Volume").toDouble(), 0.3);

    const Track track = *c.currentTrack();
    const QVariantMap meta = metadata();
    QCOMPARE(meta.value("mpris:trackid").value<QDBusObjectPath>().path(),
             "/org/solvane/track/" + track.id().toString(QUuid::Id128));
    QCOMPARE(meta.value("mpris:length").toLongLong(), 120'000'000);
    QCOMPARE(meta.value("xesam:title").toString(), track.title());
    QCOMPARE(meta.value("xesam:album").toString(), "Solvane");
    QCOMPARE(meta.value("xesam:artist").toStringList(), QStringList{"Solvane • Focus"});
    const QUrl art(meta.value("mpris:artUrl").toString());
    QVERIFY(art.isLocalFile());
    QVERIFY(art.toLocalFile().startsWith(m_cache.path() + "/solvane/covers/"));
    QCOMPARE(QImage(art.toLocalFile()).size(), QSize(17, 16)); // focus-01

    // Position is read when asked: from the last record, carried forward while playing, by no
    // more than the time since that record.
    FakePlayer *player = rig.output->lastPlayer();
    player->fakeCurrentTime = 30.0;
    QElapsedTimer sinceRecord;
    sinceRecord.start();
    c.refreshProgress();
    const qlonglong playing = property(k_player, "Position").toLongLong();
    const qlonglong latest = 30'000'000 + (sinceRecord.elapsed() + 1) * 1000;
    QVERIFY2(playing >= 30'000'000 && playing <= latest,
             qPrintable(QStringLiteral("%1, at most %2").arg(playing).arg(latest)));
    c.togglePlayback();
    player->fakeCurrentTime = 31.5;
    c.refreshProgress();
    // Time passing while paused is the input here: a paused position must not run on with it.
    QTest::qWait(100);
    QCOMPARE(property(k_player, "Position").toLongLong(), 31'500'000);

    // A second, independent client sees the same.
    QCOMPARE(playerctl({"metadata", "--format", "{{title}}|{{artist}}|{{album}}"}),
             track.title() + "|Solvane • Focus|Solvane");
    QCOMPARE(playerctl({"status"}), "Paused");
}

void TestMpris::commandsReachController()
{
    MprisRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    FakePlayer *player = rig.output->lastPlayer();
    player->fakeCurrentTime = 42.0;
    const int opened = rig.output->openedPaths.size();

    QCOMPARE(call(k_player, "PlayPause").type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!c.isPlaying(), k_deadline);
    QVERIFY(!player->isPlaying());
    playerctl({"play-pause"});
    QTRY_VERIFY_WITH_TIMEOUT(c.isPlaying(), k_deadline);

    // Play on a playing track changes nothing (once the work it posted has run).
    const int plays = player->playCount;
    QCOMPARE(call(k_player, "Play").type(), QDBusMessage::ReplyMessage);
    QVERIFY(runPostedWork());
    QVERIFY(c.isPlaying());
    QCOMPARE(player->playCount, plays);
    QCOMPARE(player->pauseCount, 1);

    // Pause then Play resumes the same player where it stood.
    QCOMPARE(call(k_player, "Pause").type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!c.isPlaying(), k_deadline);
    playerctl({"play"});
    QTRY_VERIFY_WITH_TIMEOUT(c.isPlaying(), k_deadline);
    QCOMPARE(rig.output->lastPlayer(), player);
    QCOMPARE(player->currentTime(), 42.0);
    QCOMPARE(rig.output->openedPaths.size(), opened);

    // The rest of the interface exists and does nothing.
    const QDBusObjectPath trackPath(
        metadata().value("mpris:trackid").value<QDBusObjectPath>());
    const QList<std::pair<const char *, QVariantList>> inert = {
        {"Next", {}}, {"Previous", {}}, {"Stop", {}}, {"Seek", {qlonglong(5'000'000)}},
        {"SetPosition", {QVariant::fromValue(trackPath), qlonglong(1'000'000)}},
        {"OpenUri", {QStringLiteral("file:///tmp/x.ogg")}}};
    const Track before = *c.currentTrack();
    for (const auto &[method, args] : inert)
        QVERIFY2(call(k_player, method, args).type() == QDBusMessage::ReplyMessage, method);
    QVERIFY(runPostedWork());
    QVERIFY(c.isPlaying());
    QCOMPARE(c.currentTrack()->id(), before.id());
    QCOMPARE(rig.output->openedPaths.size(), opened);
}

void TestMpris::eleventhTrackSharesTenthCover()
{
    MprisRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    QStringList urls;
    for (int position = 1; position <= 12; ++position) {
        QCOMPARE(c.currentVisualIndex(), position - 1);
        urls.append(metadata().value("mpris:artUrl").toString());
        c.playNextTrack();
    }
    QCOMPARE(urls.at(10), urls.at(9));
    QCOMPARE(urls.at(11), urls.at(9));
    QVERIFY(urls.at(8) != urls.at(9));
    QVERIFY(urls.at(9).endsWith("/focus-10.png"));
    QCOMPARE(QImage(QUrl(urls.at(9)).toLocalFile()).size(), QSize(26, 16));
}

void TestMpris::tempoArtist()
{
    MprisRig rig;
    rig.controller->selectMood(Mood::tempo);
    QCOMPARE(metadata().value("xesam:artist").toStringList(), QStringList{"Solvane • Tempo"});
    QCOMPARE(playerctl({"metadata", "xesam:artist"}), "Solvane • Tempo");
}

void TestMpris::changesOnlyWhenSomethingChanges()
{
    MprisRig rig;
    AudioPlayerController &c = *rig.controller;
    c.selectMood(Mood::focus);
    ChangeRecorder recorder;
    QVERIFY(m_client.connect(QString(), k_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"), &recorder,
                             SLOT(record(QString, QVariantMap, QStringList))));
    // The start's own change raced the subscription: it may or may not come. Whatever came is
    // in once the service has answered, and is forgotten.
    QCOMPARE(property(k_player, "PlaybackStatus").toString(), "Playing");
    QVERIFY(allSignalsDelivered());
    recorder.changes.clear();

    // Steady playback: the player's clock runs and each tick of the progress clock (twice a
    // second) rebuilds the record. Ten seconds of it.
    const auto tick = [&](double seconds) {
        rig.output->lastPlayer()->fakeCurrentTime = seconds;
        c.refreshProgress();
    };
    for (int n = 1; n <= 20; ++n)
        tick(n * 0.5);
    QCOMPARE(c.elapsedTimeText(), QStringLiteral("0:10"));
    QVERIFY(allSignalsDelivered());
    QCOMPARE(recorder.changes.size(), 0);

    c.togglePlayback();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.changes.size(), 1, k_deadline);
    QCOMPARE(recorder.changes.at(0).keys(), QStringList{"PlaybackStatus"});
    QCOMPARE(recorder.changes.at(0).value("PlaybackStatus").toString(), "Paused");
    // The clock goes on ticking while paused.
    for (int n = 0; n < 3; ++n)
        tick(10.0);
    QVERIFY(allSignalsDelivered());
    QCOMPARE(recorder.changes.size(), 1);

    c.playNextTrack();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.changes.size(), 2, k_deadline);
    const QVariantMap next = recorder.changes.at(1);
    QCOMPARE(next.value("PlaybackStatus").toString(), "Playing");
    const QVariantMap meta = qdbus_cast<QVariantMap>(next.value("Metadata"));
    QCOMPARE(meta.value("xesam:title").toString(), c.currentTrack()->title());
    QVERIFY(meta.value("mpris:artUrl").toString().endsWith("/focus-02.png"));
    for (int n = 1; n <= 3; ++n)
        tick(n * 0.5);
    QVERIFY(allSignalsDelivered());
    QCOMPARE(recorder.changes.size(), 2);

    c.setVolume(0.5);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.changes.size(), 3, k_deadline);
    QCOMPARE(recorder.changes.at(2).keys(), QStringList{"Volume"});
}

void TestMpris::takenNameFallsBackToInstance()
{
    QVERIFY(m_client.registerService(k_name));
    const auto release = qScopeGuard([this] { m_client.unregisterService(k_name); });
    MprisRig rig;
    rig.controller->selectMood(Mood::focus);
    const QString instance =
        k_name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    QVERIFY(m_client.interface()->isServiceRegistered(instance));
    QCOMPARE(property(k_root, "Identity", instance).toString(), "Solvane");
    QCOMPARE(property(k_player, "PlaybackStatus", instance).toString(), "Playing");
}

void TestMpris::playsWithoutSessionBus()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_cache.filePath("no-such-bus"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--without-bus"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             "played paused resumed");
    QCOMPARE(QString::fromUtf8(child.readAllStandardError()), QString());
}

// The child of playsWithoutSessionBus(): play, pause and resume with no bus to talk to.
static int runWithoutBus(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir covers;
    ResourceLocator::setMain(ResourceLocator(covers.path()));
    MprisRig rig;
    AudioPlayerController &c = *rig.controller;
    QStringList seen;
    c.selectMood(Mood::focus);
    if (c.isPlaying())
        seen << "played";
    // A few ticks of the progress clock, each of which publishes the record.
    for (int tick = 1; tick <= 3; ++tick) {
        rig.output->lastPlayer()->fakeCurrentTime = tick * 0.5;
        c.refreshProgress();
    }
    runPostedWork();
    c.togglePlayback();
    if (!c.isPlaying())
        seen << "paused";
    c.togglePlayback();
    c.refreshProgress();
    runPostedWork();
    if (c.isPlaying() && rig.output->players.size() == 1)
        seen << "resumed";
    std::fputs(qPrintable(seen.join(' ') + '\n'), stdout);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--without-bus") == 0)
        return runWithoutBus(1, argv);
    // The well-known name is this test's alone on a bus of its own.
    PrivateBus bus;
    if (const QString error = bus.start(); !error.isEmpty()) {
        std::fprintf(stderr, "no private bus: %s\n", qPrintable(error));
        return 1;
    }
    QCoreApplication app(argc, argv);
    TestMpris test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mpris.moc"
