// The real application on a desktop of this test's own (a bus and an X server), with a sound
// server and XDG folders of its own too, and a StatusNotifier watcher of the test's on that bus:
// what a desktop panel would do, done over the bus and with XTest. Nothing of it is shared with
// tests that run at the same time.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QApplication>
#include <QRect>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "app/single_instance.h"
#include "desktop_probes.h"
#include "private_desktop.h"
#include "private_test_main.h"
#include "private_pulse_server.h"
#include "status_notifier_watcher.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <signal.h>

namespace {
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int longWaitMs = 20000;
const QString mprisName = QStringLiteral("org.mpris.MediaPlayer2.solvane");
PrivateDesktop *desktop = nullptr;

bool registered(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

struct ToolTip
{
    QString title;
    QString text;
};

const QDBusArgument &operator>>(const QDBusArgument &argument, ToolTip &tip)
{
    QString iconName;
    argument.beginStructure();
    argument >> iconName;
    StatusNotifierWatcher::readPixmaps(argument);
    argument >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

QVariant itemProperty(const StatusNotifierWatcher &watcher, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcher.itemService(), watcher.itemPath(),
                                                      propertiesInterface, QStringLiteral("Get"));
    get << itemInterface << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, longWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}
} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void trayItemOpensPanelPlaysAndQuits();
    void withoutTrayOpensOrdinaryWindow();
    void frozenTrayHostDoesNotHoldStartUp();
    void signalDuringStartUpIsNormalEnd_data();
    void signalDuringStartUpIsNormalEnd();

private:
    std::unique_ptr<QProcess> startSolvane(const QString &display = QString());
    QString xdotool(const QStringList &arguments, int *exitCode = nullptr);
    // The id of the visible top-level window titled "Solvane", or empty.
    QString visibleSolvaneWindow();
    QRect windowGeometry(const QString &window);
    void activate(const StatusNotifierWatcher &watcher,
                  const QString &method = QStringLiteral("Activate"), QPoint at = {});

    QString m_display;
    // The application's cache (its cover files) and settings.
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_app;
};

void TestEndToEnd::initTestCase()
{
    m_display = desktop->display();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the private bus did not answer");
    QVERIFY(m_home.isValid());
    int exitCode = -1;
    xdotool({QStringLiteral("getmouselocation")}, &exitCode);
    QVERIFY2(exitCode == 0, "xdotool must run against the private X server");
}

void TestEndToEnd::cleanup()
{
    if (m_app && m_app->state() != QProcess::NotRunning) {
        m_app->kill();
        m_app->waitForFinished(longWaitMs);
    }
    m_app.reset();
    // The next function starts from a desktop without it: the bus drops a dead process's names
    // and the X server its windows once each has noticed, not at once.
    QVERIFY(QTest::qWaitFor([] { return !registered(SingleInstance::serviceName())
                                        && !registered(mprisName); },
                            longWaitMs));
    QVERIFY(QTest::qWaitFor([this] { return visibleSolvaneWindow().isEmpty(); }, longWaitMs));
}

std::unique_ptr<QProcess> TestEndToEnd::startSolvane(const QString &display)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.isEmpty() ? m_display : display);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_home.filePath(QStringLiteral("config")));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(SOLVANE_BINARY), {});
    return process;
}

QString TestEndToEnd::xdotool(const QStringList &arguments, int *exitCode)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(longWaitMs);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString TestEndToEnd::visibleSolvaneWindow()
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), QStringLiteral("^Solvane$")});
    return found.section(QLatin1Char('\n'), 0, 0);
}

QRect TestEndToEnd::windowGeometry(const QString &window)
{
    return parseWindowGeometry(xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
}

void TestEndToEnd::activate(const StatusNotifierWatcher &watcher, const QString &method, QPoint at)
{
    // What a panel does on a click on the item: Activate for the left button, SecondaryActivate
    // for the middle one, ContextMenu where the host draws no menu of its own.
    QDBusMessage call = QDBusMessage::createMethodCall(watcher.itemService(), watcher.itemPath(),
                                                       itemInterface, method);
    call << at.x() << at.y();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, longWaitMs);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
}

void TestEndToEnd::trayItemOpensPanelPlaysAndQuits()
{
    StatusNotifierWatcher watcher;
    QVERIFY2(watcher.isRegistered(), "another tray watcher owns the name");

    m_app = startSolvane();
    QVERIFY(m_app->waitForStarted(longWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.itemService().isEmpty(), longWaitMs);
    QVERIFY(visibleSolvaneWindow().isEmpty());

    // The pixels a panel gets: the artwork at 22 px and at 44 px for HiDPI panels, each with
    // opaque pixels (a transparent square is no icon).
    QList<QSize> sizes;
    for (const QImage &image : watcher.itemIconPixmaps()) {
        sizes << image.size();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) >= 200;
        QVERIFY2(opaque > image.width() * image.height() / 4,
                 qPrintable(QStringLiteral("%1 opaque pixels at %2 px").arg(opaque).arg(image.width())));
    }
    QVERIFY2(sizes.contains(QSize(22, 22)) && sizes.contains(QSize(44, 44)),
             qPrintable(QStringLiteral("%1 pixmaps").arg(sizes.size())));

    // A click on the item opens the panel.
    activate(watcher);
    QString panel;
    QTRY_VERIFY_WITH_TIMEOUT(!(panel = visibleSolvaneWindow()).isEmpty(), longWaitMs);
    const QRect geometry = windowGeometry(panel);
    QCOMPARE(geometry.width(), 338);

    // The Focus disc is the first cell of the mode row: 16 points in, 67.5 wide, 84 high.
    const QPoint focusDisc = geometry.topLeft() + QPoint(16 + 34, 16 + 42);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(focusDisc.x()),
             QString::number(focusDisc.y()), QStringLiteral("click"), QStringLiteral("1")});
    // While a track plays the item's tooltip names it and its mode.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const ToolTip tip = qdbus_cast<ToolTip>(itemProperty(watcher, QStringLiteral("ToolTip")));
            return (tip.title + tip.text).contains(QStringLiteral(" — Focus"));
        }(),
        longWaitMs);
    if (registered(mprisName)) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            mprisName, QStringLiteral("/org/mpris/MediaPlayer2"), propertiesInterface,
            QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, longWaitMs);
        QCOMPARE(reply.arguments().value(0).value<QDBusVariant>().variant().toString(),
                 QStringLiteral("Playing"));
    }

    // The middle click pauses, and resumes.
    const auto playing = [&] {
        const ToolTip tip = qdbus_cast<ToolTip>(itemProperty(watcher, QStringLiteral("ToolTip")));
        return (tip.title + tip.text).contains(QStringLiteral(" — Focus"));
    };
    activate(watcher, QStringLiteral("SecondaryActivate"));
    QTRY_VERIFY_WITH_TIMEOUT(!playing(), longWaitMs);
    activate(watcher, QStringLiteral("SecondaryActivate"));
    QTRY_VERIFY_WITH_TIMEOUT(playing(), longWaitMs);

    // Another click closes it; playback goes on.
    activate(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(visibleSolvaneWindow().isEmpty(), longWaitMs);

    // A second start hands over to the running one, which shows its panel again.
    std::unique_ptr<QProcess> second = startSolvane();
    QVERIFY(second->waitForStarted(longWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, longWaitMs);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!visibleSolvaneWindow().isEmpty(), longWaitMs);
    QCOMPARE(m_app->state(), QProcess::Running);

    // A host that draws no menu asks for it with ContextMenu: it opens at the pointer.
    activate(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(visibleSolvaneWindow().isEmpty(), longWaitMs);
    const QPoint pointer(400, 300);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(pointer.x()),
             QString::number(pointer.y())});
    activate(watcher, QStringLiteral("ContextMenu"), pointer);
    // (The menu is found by its class: xdotool does not always see a popup's title.)
    const auto visibleMenu = [&] {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--classname"), QStringLiteral("^solvane$")});
        for (const QString &window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRect geometry = windowGeometry(window);
            if (geometry.width() != 338)
                return geometry;
        }
        return QRect();
    };
    QRect menu;
    QTRY_VERIFY_WITH_TIMEOUT((menu = visibleMenu()).isValid(), longWaitMs);
    QVERIFY2(menu.adjusted(-2, -2, 2, 2).contains(pointer),
             qPrintable(QStringLiteral("menu at %1,%2 %3x%4").arg(menu.x()).arg(menu.y())
                            .arg(menu.width()).arg(menu.height())));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY_WITH_TIMEOUT(!visibleMenu().isValid(), longWaitMs);

    // The context menu, as the panel reads it over dbusmenu: "Settings" and "Quit".
    const QString menuPath = itemProperty(watcher, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    QVERIFY(!menuPath.isEmpty());
    const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
    QDBusMessage getLayout = QDBusMessage::createMethodCall(watcher.itemService(), menuPath,
                                                            menuInterface, QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = QDBusConnection::sessionBus().call(getLayout, QDBus::Block, longWaitMs);
    QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
    MenuEntry root;
    layout.arguments().value(1).value<QDBusArgument>() >> root;
    const QMap<QString, int> ids = menuIdsByLabel(root);
    QVERIFY2(ids.contains(QStringLiteral("Settings")), qPrintable(ids.keys().join(u',')));
    QVERIFY2(ids.contains(QStringLiteral("Quit")), qPrintable(ids.keys().join(u',')));

    QDBusMessage click = QDBusMessage::createMethodCall(watcher.itemService(), menuPath,
                                                        menuInterface, QStringLiteral("Event"));
    click << ids.value(QStringLiteral("Quit")) << QStringLiteral("clicked")
          << QVariant::fromValue(QDBusVariant(0)) << 0u;
    QDBusConnection::sessionBus().call(click, QDBus::Block, longWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), QProcess::NotRunning, longWaitMs);
    QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app->exitCode(), 0);
}

void TestEndToEnd::withoutTrayOpensOrdinaryWindow()
{
    QVERIFY(!registered(StatusNotifierWatcher::serviceName()));
    m_app = startSolvane();
    QVERIFY(m_app->waitForStarted(longWaitMs));
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = visibleSolvaneWindow()).isEmpty(), longWaitMs);
    QCOMPARE(windowGeometry(window).width(), 338);

    // A desktop's logout sends SIGTERM: a normal end.
    ::kill(static_cast<pid_t>(m_app->processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), QProcess::NotRunning, longWaitMs);
    QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app->exitCode(), 0);
}

void TestEndToEnd::frozenTrayHostDoesNotHoldStartUp()
{
    // A panel that holds the tray watcher's name but answers nothing: here a watcher in a
    // process of its own, stopped.
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedChannels);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-tray-watcher")});
    QVERIFY(holder.waitForStarted(longWaitMs));
    const auto pid = static_cast<pid_t>(holder.processId());
    const auto endHolder = qScopeGuard([&] {
        ::kill(pid, SIGCONT);
        holder.kill();
        holder.waitForFinished(longWaitMs);
        // Gone from the bus too, for whatever runs next.
        if (!QTest::qWaitFor([] { return !registered(StatusNotifierWatcher::serviceName()); },
                             longWaitMs))
            qWarning("the frozen watcher's name outlived it");
    });
    QTRY_VERIFY_WITH_TIMEOUT(registered(StatusNotifierWatcher::serviceName()), longWaitMs);
    ::kill(pid, SIGSTOP);

    // Qt's own question to the watcher waits D-Bus's 25 s; the application's window (there is
    // no tray to use) comes long before that, while the watcher is still frozen...
    m_app = startSolvane();
    QVERIFY(m_app->waitForStarted(longWaitMs));
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = visibleSolvaneWindow()).isEmpty(), 15000);
    QCOMPARE(windowGeometry(window).width(), 338);

    // ...and so does a normal end on SIGTERM.
    ::kill(static_cast<pid_t>(m_app->processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), QProcess::NotRunning, 15000);
    QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app->exitCode(), 0);
}

void TestEndToEnd::signalDuringStartUpIsNormalEnd_data()
{
    QTest::addColumn<bool>("frozenDisplay");
    QTest::newRow("display answers") << false;
    // An X server that takes the connection but never answers holds the start for good.
    QTest::newRow("display frozen") << true;
}

void TestEndToEnd::signalDuringStartUpIsNormalEnd()
{
    QFETCH(bool, frozenDisplay);
    QProcess xvfb;
    QString display = m_display;
    const auto endXvfb = qScopeGuard([&] {
        if (xvfb.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(xvfb.processId()), SIGCONT);
        xvfb.terminate();
        if (!xvfb.waitForFinished(longWaitMs))
            xvfb.kill();
    });
    if (frozenDisplay) {
        // -nopn: a display number another X server already listens on in part is no use.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-nopn"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
        QByteArray number;
        QTRY_VERIFY_WITH_TIMEOUT((number += xvfb.readAllStandardOutput()).contains('\n'), longWaitMs);
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        ::kill(static_cast<pid_t>(xvfb.processId()), SIGSTOP);
    }

    m_app = startSolvane(display);
    QVERIFY(m_app->waitForStarted(longWaitMs));
    const auto pid = static_cast<pid_t>(m_app->processId());
    // Right after the start: as soon as the process says it catches SIGTERM.
    const auto catchesTerm = [pid] {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(), longWaitMs);
    ::kill(pid, SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->state(), QProcess::NotRunning, longWaitMs);
    QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app->exitCode(), 0);
}

namespace {
// A StatusNotifier watcher in a process of its own, for the test to freeze.
int holdTrayWatcher(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StatusNotifierWatcher watcher;
    if (!watcher.isRegistered())
        return 1;
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--hold-tray-watcher") == 0)
        return holdTrayWatcher(argc, argv);
    // Static, so that they are ended on exit() too: QtTest ends that way after -functions.
    static PrivateDesktop own;
    if (const QString error = own.start(); !error.isEmpty()) {
        std::fprintf(stderr, "no private desktop: %s\n", qPrintable(error));
        return 1;
    }
    desktop = &own;
    // Only the application talks to the X server; the test itself stays offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The shipped music starts at full level: into a sound server nobody else listens to.
    return execWithSound<QApplication, TestEndToEnd>(argc, argv, TestSound::privateServer);
}

#include "tst_end_to_end.moc"
