// The real application in real desktop panels from Debian, each case on a desktop of its own
// (Xvfb, a session bus, openbox): xfce4-panel's status tray and lxqt-panel's status notifier
// (StatusNotifier hosts), trayer and tint2 (XEmbed trays). What is checked is what a person sees
// and does: the artwork's colour in the bar, a click that opens the panel beside the bar, the
// right click's menu, Quit.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include "tray_desktop.h"

#include <algorithm>
#include <utility>

#include <signal.h>

Q_DECLARE_METATYPE(TrayDesktop::Edge)
Q_DECLARE_METATYPE(TrayDesktop::Panel)

namespace {
using Edge = TrayDesktop::Edge;
using Panel = TrayDesktop::Panel;

constexpr int longWaitMs = 20000;
constexpr int panelWidth = 338;
// The artwork's own teal, as a panel shows it (it may scale the icon a little).
const QRgb artwork = qRgb(32, 128, 140);
constexpr int artworkTolerance = 28;
// Farthest the panel may open from the bar's edge (the popup leaves a small gap).
constexpr int edgeSlack = 8;
// How long the application waits for a tray that went away (SolvaneApp::trayGoneGraceMs).
constexpr int trayGoneGraceMs = 3000;
// Pixels a tray icon shows in the artwork's colour; a blank or tinted icon shows none.
constexpr int iconPixels = 30;

QString shortLog(TrayDesktop &desktop)
{
    return QStringLiteral("\n--- solvane:\n") + desktop.log(QStringLiteral("solvane"));
}

// The panel: the visible window titled "Solvane" that is as wide as the panel (the XEmbed icon
// and the menu carry the same title).
QString panelWindowId(TrayDesktop &desktop)
{
    for (const QString &window : desktop.visibleWindowsNamed(QStringLiteral("^Solvane$")))
        if (desktop.windowGeometry(window).width() == panelWidth)
            return window;
    return {};
}

QRect panelWindow(TrayDesktop &desktop)
{
    const QString window = panelWindowId(desktop);
    return window.isEmpty() ? QRect() : desktop.windowGeometry(window);
}

ColourMatch iconInBar(TrayDesktop &desktop)
{
    return findColour(desktop.screenshot(), desktop.barGeometry(), artwork, artworkTolerance);
}

QVariant mprisProperty(const QString &busAddress, const QString &name)
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("mpris-") + busAddress);
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.solvane"), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, longWaitMs);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Every mapped window, whoever draws it: the menu is the panel's own on StatusNotifier hosts.
QStringList visibleWindows(TrayDesktop &desktop)
{
    return desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                            QString()})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool isToolTip(TrayDesktop &desktop, const QString &window)
{
    QProcess xprop;
    xprop.setProcessEnvironment(desktop.environment());
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")});
    xprop.waitForFinished(longWaitMs);
    return xprop.readAllStandardOutput().contains("_NET_WM_WINDOW_TYPE_TOOLTIP");
}

// Does what is given (a right click where the pointer is, by default) and waits for the menu:
// a window on the screen that was not there before, and neither the panel nor the icon's tool
// tip. Its id, or empty when none came.
QString openContextMenu(TrayDesktop &desktop, const QStringList &action = {QStringLiteral("click"), QStringLiteral("3")})
{
    const QStringList before = visibleWindows(desktop);
    desktop.xdotool(action);
    const QDeadlineTimer deadline(longWaitMs);
    while (!deadline.hasExpired()) {
        for (const QString &window : visibleWindows(desktop)) {
            if (before.contains(window))
                continue;
            const QRect geometry = desktop.windowGeometry(window);
            if (QRect(QPoint(0, 0), TrayDesktop::screenSize).contains(geometry) && geometry.width() > 20
                && geometry.height() > 20 && geometry.width() != panelWidth && !isToolTip(desktop, window))
                return window;
        }
        QTest::qWait(50);
    }
    return {};
}

// The entry (of `count`) whose band of the menu differs most from the menu as first seen, or
// -1 while none shows a highlight.
int highlightedEntry(const QImage &shot, const QImage &unlit, const QRect &menu, int count)
{
    int best = -1;
    int bestChanged = 0;
    for (int entry = 0; entry < count; ++entry) {
        const int top = menu.height() * entry / count;
        const int bottom = menu.height() * (entry + 1) / count;
        int changed = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < menu.width(); ++x) {
                const QRgb a = shot.pixel(menu.left() + x, menu.top() + y);
                const QRgb b = unlit.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60)
                    ++changed;
            }
        if (changed > bestChanged) {
            bestChanged = changed;
            best = entry;
        }
    }
    // A highlight fills a good part of its entry; a caret or a shadow does not.
    return bestChanged * 10 > menu.width() * menu.height() / count ? best : -1;
}

// Chooses entry `index` of the menu's `count` entries with the keyboard, as a person does: the
// arrow keys until that entry is lit, then Return. A key pressed before the menu holds the
// keyboard is lost, and the highlight shows which keys arrived, so nothing waits a fixed time.
bool chooseMenuEntry(TrayDesktop &desktop, const QString &menu, int index, int count)
{
    const QRect geometry = desktop.windowGeometry(menu);
    const QImage unlit = desktop.screenshot().copy(geometry);
    const QDeadlineTimer deadline(longWaitMs);
    int lit = -1;
    while (!deadline.hasExpired()) {
        if (lit == index) {
            desktop.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            return true;
        }
        desktop.xdotool({QStringLiteral("key"), lit < index ? QStringLiteral("Down") : QStringLiteral("Up")});
        // Until the highlight moves; a key that never arrived is pressed again.
        const int before = lit;
        const QDeadlineTimer answer(2000);
        while (!answer.hasExpired()
               && (lit = highlightedEntry(desktop.screenshot(), unlit, geometry, count)) == before)
            QTest::qWait(20);
    }
    return false;
}

// The settings window is up and the desktop has given it the focus, as a person sees it before
// the next click.
bool settingsBecomesActive(TrayDesktop &desktop)
{
    const QDeadlineTimer deadline(longWaitMs);
    while (!deadline.hasExpired()) {
        const QStringList settings = desktop.visibleWindowsNamed(QStringLiteral("^Settings"));
        if (!settings.isEmpty() && settings.contains(desktop.xdotool({QStringLiteral("getactivewindow")})))
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool isShaped(TrayDesktop &desktop, const QString &window)
{
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(desktop.environment());
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-shape"), QStringLiteral("-id"), window});
    xwininfo.waitForFinished(longWaitMs);
    return xwininfo.readAllStandardOutput().contains("Window shape extents");
}
} // namespace

class TestTrayHosts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iconOpensPanelAndMenu_data();
    void iconOpensPanelAndMenu();
    void menuOpensAsThePanelCloses_data();
    void menuOpensAsThePanelCloses();
    void panelAfterApplication_data();
    void panelAfterApplication();
    void cornersWithAndWithoutCompositor();

private:
    QProcess *startSolvane(TrayDesktop &desktop);
    // Starts the desktop with a window manager and the panel, then Solvane, and waits for its
    // icon in the bar.
    void startInPanel(TrayDesktop &desktop, Panel panel, Edge edge, QProcess *&app, ColourMatch &icon);
    void expectNormalExit(TrayDesktop &desktop, QProcess *app);
};

QProcess *TestTrayHosts::startSolvane(TrayDesktop &desktop)
{
    return desktop.launch(QStringLiteral(SOLVANE_BINARY), {}, QStringLiteral("solvane"));
}

void TestTrayHosts::startInPanel(TrayDesktop &desktop, Panel panel, Edge edge, QProcess *&app, ColourMatch &icon)
{
    QVERIFY2(desktop.start(), qPrintable(desktop.error()));
    QVERIFY(desktop.startWindowManager());
    QVERIFY2(desktop.startPanel(panel, edge), qPrintable(desktop.error()));
    app = startSolvane(desktop);
    QTRY_VERIFY2_WITH_TIMEOUT((icon = iconInBar(desktop)).count >= iconPixels,
                              qPrintable(QStringLiteral("%1 artwork pixels in the bar").arg(icon.count)
                                         + shortLog(desktop)),
                              longWaitMs);
}

void TestTrayHosts::expectNormalExit(TrayDesktop &desktop, QProcess *app)
{
    QTRY_VERIFY2_WITH_TIMEOUT(app->state() == QProcess::NotRunning, qPrintable(shortLog(desktop)), longWaitMs);
    QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->exitCode(), 0);
}

void TestTrayHosts::iconOpensPanelAndMenu_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<Edge>("edge");
    QTest::newRow("xfce4-panel top") << Panel::xfce << Edge::top;
    QTest::newRow("xfce4-panel bottom") << Panel::xfce << Edge::bottom;
    QTest::newRow("lxqt-panel top") << Panel::lxqt << Edge::top;
    QTest::newRow("lxqt-panel bottom") << Panel::lxqt << Edge::bottom;
    QTest::newRow("trayer top") << Panel::trayer << Edge::top;
    QTest::newRow("trayer bottom") << Panel::trayer << Edge::bottom;
    QTest::newRow("tint2 top") << Panel::tint2 << Edge::top;
    QTest::newRow("tint2 bottom") << Panel::tint2 << Edge::bottom;
}

void TestTrayHosts::iconOpensPanelAndMenu()
{
    QFETCH(Panel, panel);
    QFETCH(Edge, edge);
    TrayDesktop desktop;
    QProcess *app = nullptr;
    ColourMatch icon;
    // The artwork's colour shows in the bar, and no window stands in for the icon.
    startInPanel(desktop, panel, edge, app, icon);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!panelWindow(desktop).isValid());

    // A click on the icon opens the panel against the bar, inside the screen, under the icon.
    const QPoint click = icon.bounds.center();
    desktop.xdotool({QStringLiteral("mousemove"), QString::number(click.x()),
                     QString::number(click.y()), QStringLiteral("click"), QStringLiteral("1")});
    QRect opened;
    QTRY_VERIFY2_WITH_TIMEOUT((opened = panelWindow(desktop)).isValid(), qPrintable(shortLog(desktop)),
                              longWaitMs);
    const QRect bar = desktop.barGeometry();
    const QRect screen(QPoint(0, 0), TrayDesktop::screenSize);
    QVERIFY2(screen.contains(opened), qPrintable(QStringLiteral("panel at %1,%2 %3x%4")
                                                     .arg(opened.x()).arg(opened.y())
                                                     .arg(opened.width()).arg(opened.height())));
    const int gap = edge == Edge::top ? opened.top() - (bar.bottom() + 1) : bar.top() - (opened.bottom() + 1);
    QVERIFY2(gap >= 0 && gap <= edgeSlack,
             qPrintable(QStringLiteral("panel %1 px from the bar (bar y %2..%3, panel y %4..%5)")
                            .arg(gap).arg(bar.top()).arg(bar.bottom()).arg(opened.top()).arg(opened.bottom())));
    QVERIFY(opened.left() <= click.x() && click.x() <= opened.right());

    desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY_WITH_TIMEOUT(!panelWindow(desktop).isValid(), longWaitMs);

    // The right click's menu: its first entry opens the settings window...
    QString menu = openContextMenu(desktop);
    QVERIFY2(!menu.isEmpty(), qPrintable(shortLog(desktop)));
    QVERIFY(chooseMenuEntry(desktop, menu, 0, 2));
    QVERIFY2(settingsBecomesActive(desktop), qPrintable(shortLog(desktop)));

    // ...and its second one quits, as a normal end. The second right click is a few pixels
    // from the first, still on the icon, so that two quick ones are not taken for a double click.
    const int otherX = click.x() - icon.bounds.left() > icon.bounds.right() - click.x() ? icon.bounds.left() + 1
                                                                                     : icon.bounds.right() - 1;
    desktop.xdotool({QStringLiteral("mousemove"), QString::number(otherX), QString::number(click.y())});
    menu = openContextMenu(desktop);
    QVERIFY2(!menu.isEmpty(), qPrintable(shortLog(desktop)));
    QVERIFY(chooseMenuEntry(desktop, menu, 1, 2));
    expectNormalExit(desktop, app);
}

void TestTrayHosts::menuOpensAsThePanelCloses_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<QStringList>("rightClick");
    const QStringList click{QStringLiteral("click"), QStringLiteral("3")};
    const auto escapeThen = [&](const char *pause) {
        return QStringList{QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("sleep"),
                           QLatin1String(pause)} + click;
    };
    for (const auto &[name, panel] : {std::pair{"trayer", Panel::trayer}, std::pair{"tint2", Panel::tint2}}) {
        // Escape and a right click after it, in the moments the focus is handed back; and the
        // right click on the icon that closes the panel.
        QTest::addRow("%s, Escape, right click at once", name) << panel << escapeThen("0");
        QTest::addRow("%s, Escape, right click 0.1 s later", name) << panel << escapeThen("0.1");
        QTest::addRow("%s, Escape, right click 0.2 s later", name) << panel << escapeThen("0.2");
        QTest::addRow("%s, right click with the panel open", name) << panel << click;
    }
}

// The panel hands the keyboard focus back a moment after it closes. A right click in that
// moment, or the right click that closes it, opens the menu, and the menu stays for the user to
// choose from.
void TestTrayHosts::menuOpensAsThePanelCloses()
{
    QFETCH(Panel, panel);
    QFETCH(QStringList, rightClick);
    TrayDesktop desktop;
    QProcess *app = nullptr;
    ColourMatch icon;
    startInPanel(desktop, panel, Edge::top, app, icon);
    if (QTest::currentTestFailed())
        return;
    const QPoint click = icon.bounds.center();
    desktop.xdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                     QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY2_WITH_TIMEOUT(panelWindow(desktop).isValid(), qPrintable(shortLog(desktop)), longWaitMs);

    const QString menu = openContextMenu(desktop, rightClick);
    QVERIFY2(!menu.isEmpty(), qPrintable(shortLog(desktop)));
    QTRY_VERIFY_WITH_TIMEOUT(!panelWindow(desktop).isValid(), longWaitMs);
    QVERIFY(chooseMenuEntry(desktop, menu, 0, 2));
    QTRY_VERIFY2_WITH_TIMEOUT(!desktop.visibleWindowsNamed(QStringLiteral("^Settings")).isEmpty(),
                              qPrintable(shortLog(desktop)), longWaitMs);

    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    expectNormalExit(desktop, app);
}

void TestTrayHosts::panelAfterApplication_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::newRow("xfce4-panel") << Panel::xfce;
    QTest::newRow("trayer") << Panel::trayer;
}

void TestTrayHosts::panelAfterApplication()
{
    QFETCH(Panel, panel);
    TrayDesktop desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.error()));
    QVERIFY(desktop.startWindowManager());
    QVERIFY2(desktop.startAudio(), qPrintable(desktop.log(QStringLiteral("pulseaudio"))));

    // At login the application may come first: it opens its window, and music can start there.
    QProcess *app = startSolvane(desktop);
    QRect window;
    QTRY_VERIFY2_WITH_TIMEOUT((window = panelWindow(desktop)).isValid(), qPrintable(shortLog(desktop)),
                              longWaitMs);
    const QPoint focusDisc = window.topLeft() + QPoint(16 + 34, 16 + 42);
    desktop.xdotool({QStringLiteral("mousemove"), QString::number(focusDisc.x()),
                     QString::number(focusDisc.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(mprisProperty(desktop.busAddress(), QStringLiteral("PlaybackStatus")).toString(),
                              QStringLiteral("Playing"), longWaitMs);

    // The panel comes once the music plays: the icon goes up, the window goes away, the music
    // goes on.
    QVERIFY2(desktop.startPanel(panel, Edge::bottom), qPrintable(desktop.error()));
    QTRY_VERIFY2_WITH_TIMEOUT(iconInBar(desktop).count >= iconPixels, qPrintable(shortLog(desktop)), longWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!panelWindow(desktop).isValid(), longWaitMs);
    QCOMPARE(mprisProperty(desktop.busAddress(), QStringLiteral("PlaybackStatus")).toString(),
             QStringLiteral("Playing"));
    const qlonglong position = mprisProperty(desktop.busAddress(), QStringLiteral("Position")).toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(mprisProperty(desktop.busAddress(), QStringLiteral("Position")).toLongLong() > position,
                             longWaitMs);

    // The panel restarts: the icon comes back into the new one, and the window does not flash
    // up in between (that is checked when the restart is well inside the grace period).
    QElapsedTimer restart;
    restart.start();
    desktop.stopPanel();
    bool windowMeanwhile = false;
    QVERIFY2(desktop.startPanel(panel, Edge::bottom, [&] { windowMeanwhile |= panelWindow(desktop).isValid(); }),
             qPrintable(desktop.error()));
    QTRY_VERIFY2_WITH_TIMEOUT(iconInBar(desktop).count >= iconPixels, qPrintable(shortLog(desktop)), longWaitMs);
    windowMeanwhile |= panelWindow(desktop).isValid();
    if (restart.elapsed() < trayGoneGraceMs - 1000)
        QVERIFY2(!windowMeanwhile, qPrintable(QStringLiteral("restart took %1 ms").arg(restart.elapsed())));

    // The panel gone for good: the window comes back.
    desktop.stopPanel();
    QTRY_VERIFY2_WITH_TIMEOUT(panelWindow(desktop).isValid(), qPrintable(shortLog(desktop)), longWaitMs);

    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    expectNormalExit(desktop, app);
}

void TestTrayHosts::cornersWithAndWithoutCompositor()
{
    TrayDesktop desktop;
    QProcess *app = nullptr;
    ColourMatch icon;
    startInPanel(desktop, Panel::trayer, Edge::top, app, icon);
    if (QTest::currentTestFailed())
        return;

    // Opens the panel and compares its four corners with the desktop beside it: the corners
    // outside the rounded outline show the desktop, never black squares.
    const auto checkCorners = [&](bool expectShaped) {
        // A click right after the panel closed is taken for the one that closed it and ignored:
        // click again until the panel is there.
        QString window;
        const QDeadlineTimer opening(longWaitMs);
        while (window.isEmpty() && !opening.hasExpired()) {
            desktop.xdotool({QStringLiteral("mousemove"),
                             QString::number(icon.bounds.center().x()), QString::number(icon.bounds.center().y()),
                             QStringLiteral("click"), QStringLiteral("1")});
            const QDeadlineTimer shown(2000);
            while ((window = panelWindowId(desktop)).isEmpty() && !shown.hasExpired())
                QTest::qWait(50);
        }
        QVERIFY2(!window.isEmpty(), qPrintable(shortLog(desktop)));
        QTRY_COMPARE_WITH_TIMEOUT(isShaped(desktop, window), expectShaped, longWaitMs);
        const QRect panel = desktop.windowGeometry(window);
        // The four corners show the desktop beside the panel (white root, or the compositor's
        // own), once the panel is drawn (and composed, where a compositor runs).
        QString corners;
        const auto cornersShowDesktop = [&] {
            const QImage shot = desktop.screenshot();
            const QRgb desk = shot.pixel(panel.left() - 20, panel.top() + panel.height() / 2);
            corners.clear();
            for (const QPoint corner : {panel.topLeft() + QPoint(1, 1), panel.topRight() + QPoint(-1, 1),
                                        panel.bottomLeft() + QPoint(1, -1), panel.bottomRight() + QPoint(-1, -1)}) {
                if (findColour(shot, QRect(corner, QSize(1, 1)), desk, 12).count != 1)
                    corners += QStringLiteral("corner %1,%2 is #%3, the desktop #%4; ")
                                   .arg(corner.x()).arg(corner.y())
                                   .arg(shot.pixel(corner) & 0xffffff, 6, 16, QLatin1Char('0'))
                                   .arg(desk & 0xffffff, 6, 16, QLatin1Char('0'));
            }
            // The panel itself is there, opaque, just inside the corners.
            if (qGray(shot.pixel(panel.center())) <= 200)
                corners += QStringLiteral("the panel is not drawn");
            return corners.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(cornersShowDesktop(), qPrintable(corners), longWaitMs);
        desktop.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(panelWindowId(desktop).isEmpty(), longWaitMs);
    };

    // No compositing manager: the window is cut to the outline.
    checkCorners(true);
    if (QTest::currentTestFailed())
        return;
    // One starts: translucent corners, composed over the desktop.
    QVERIFY(desktop.startCompositor());
    checkCorners(false);
    if (QTest::currentTestFailed())
        return;
    // It stops again: cut to the outline again.
    desktop.stopCompositor();
    checkCorners(true);
    if (QTest::currentTestFailed())
        return;

    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    expectNormalExit(desktop, app);
}

QTEST_GUILESS_MAIN(TestTrayHosts)
#include "tray_hosts.moc"
