// The real application on the test X server, with a StatusNotifier watcher of this test's own on
// the private session bus: what a desktop panel would do, done over the bus and with XTest.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QRect>
#include <QTest>

#include "status_notifier_watcher.h"

#include <memory>

#include <signal.h>

namespace {
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int longWaitMs = 20000;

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
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

// One entry of a com.canonical.dbusmenu layout, with its children.
struct MenuEntry
{
    int id = 0;
    QVariantMap properties;
    QList<MenuEntry> children;
};

const QDBusArgument &operator>>(const QDBusArgument &argument, MenuEntry &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuEntry childEntry;
        child.variant().value<QDBusArgument>() >> childEntry;
        entry.children << childEntry;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QMap<QString, int> menuIdsByLabel(const MenuEntry &entry)
{
    QMap<QString, int> ids;
    const QString label = entry.properties.value(QStringLiteral("label")).toString();
    if (!label.isEmpty())
        ids.insert(label, entry.id);
    for (const MenuEntry &child : entry.children)
        ids.insert(menuIdsByLabel(child));
    return ids;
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

private:
    std::unique_ptr<QProcess> startSolvane();
    QString xdotool(const QStringList &arguments, int *exitCode = nullptr);
    // The id of the visible top-level window titled "Solvane", or empty.
    QString visibleSolvaneWindow();
    QRect windowGeometry(const QString &window);
    void activate(const StatusNotifierWatcher &watcher);

    QString m_display;
    std::unique_ptr<QProcess> m_app;
};

void TestEndToEnd::initTestCase()
{
    m_display = qEnvironmentVariable("SOLVANE_TEST_DISPLAY");
    QVERIFY2(!m_display.isEmpty(), "needs the test X server in SOLVANE_TEST_DISPLAY (scripts/test)");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (scripts/test)");
    int exitCode = -1;
    xdotool({QStringLiteral("getmouselocation")}, &exitCode);
    QVERIFY2(exitCode == 0, "xdotool must run against the test X server");
}

void TestEndToEnd::cleanup()
{
    if (m_app && m_app->state() != QProcess::NotRunning) {
        m_app->kill();
        m_app->waitForFinished(longWaitMs);
    }
    m_app.reset();
}

std::unique_ptr<QProcess> TestEndToEnd::startSolvane()
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child talks to the X server; this test itself runs offscreen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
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
    QRect geometry;
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("X"))
            geometry.moveLeft(value);
        else if (key == QLatin1String("Y"))
            geometry.moveTop(value);
        else if (key == QLatin1String("WIDTH"))
            geometry.setWidth(value);
        else if (key == QLatin1String("HEIGHT"))
            geometry.setHeight(value);
    }
    return geometry;
}

void TestEndToEnd::activate(const StatusNotifierWatcher &watcher)
{
    // What a panel does on a left click on the item.
    QDBusMessage call = QDBusMessage::createMethodCall(watcher.itemService(), watcher.itemPath(),
                                                       itemInterface, QStringLiteral("Activate"));
    call << 0 << 0;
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
    const QString mpris = QStringLiteral("org.mpris.MediaPlayer2.solvane");
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(mpris)) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            mpris, QStringLiteral("/org/mpris/MediaPlayer2"), propertiesInterface, QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, longWaitMs);
        QCOMPARE(reply.arguments().value(0).value<QDBusVariant>().variant().toString(),
                 QStringLiteral("Playing"));
    }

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
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(StatusNotifierWatcher::serviceName()));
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

QTEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
