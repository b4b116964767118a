#include "tray_desktop.h"
#include "desktop_probes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {
constexpr int startTimeoutMs = 20000;

const char xfcePanelChannel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="%POSITION%"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="mode" type="uint" value="0"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
)";

bool writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}
} // namespace

TrayDesktop::TrayDesktop() : m_dir(QDir::tempPath() + QStringLiteral("/solvane-desktop-XXXXXX"))
{
}

TrayDesktop::~TrayDesktop()
{
    if (m_x11)
        xcb_disconnect(m_x11);
    // The programs first and the X server last, so nothing sees its display vanish under it.
    while (!m_processes.isEmpty())
        stop(m_processes.last());
}

bool TrayDesktop::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString home = path(QStringLiteral("home"));
    const QString runtime = path(QStringLiteral("run"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_environment = QProcessEnvironment::systemEnvironment();
    // GStreamer's plugin registry stays the test session's: with a new HOME each case would scan
    // every plugin again, on the application's main thread, while its icon waits to be drawn.
    if (!m_environment.contains(QStringLiteral("GST_REGISTRY"))) {
        const QString cache = m_environment.value(QStringLiteral("XDG_CACHE_HOME"),
                                                  QDir::homePath() + QStringLiteral("/.cache"));
        m_environment.insert(QStringLiteral("GST_REGISTRY"),
                             cache + QStringLiteral("/solvane-test-desktops/gstreamer-registry.bin"));
    }
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    // No accessibility bus to be started behind the test's back and outlive it.
    m_environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    // No sound unless the case starts a server of its own: never the session's recorded sink.
    m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime
                                                             + QStringLiteral("/no-pulse"));
    m_environment.remove(QStringLiteral("PULSE_SINK"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_environment.remove(QStringLiteral("SESSION_MANAGER"));

    // A white root: what shows where nothing is drawn, and never black.
    QProcess *xvfb = startProcess(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"),
         QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-wr"),
         QStringLiteral("-noreset")},
        QStringLiteral("xvfb"), m_environment);
    QByteArray number;
    waitFor([&] {
        number += xvfb->readAllStandardOutput();
        return number.contains('\n') || xvfb->state() == QProcess::NotRunning;
    }, startTimeoutMs);
    number = number.trimmed();
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(xvfb->readAllStandardError());
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);

    QProcess *bus = startProcess(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
         QStringLiteral("--print-address=1"),
         QStringLiteral("--address=unix:path=") + runtime + QStringLiteral("/bus")},
        QStringLiteral("dbus"), m_environment);
    QByteArray address;
    waitFor([&] {
        address += bus->readAllStandardOutput();
        return address.contains('\n') || bus->state() == QProcess::NotRunning;
    }, startTimeoutMs);
    m_busAddress = QString::fromLatin1(address.trimmed());
    if (m_busAddress.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    return true;
}

bool TrayDesktop::startWindowManager()
{
    launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QStringLiteral("openbox"));
    // Ready once it has put up its check window on the root.
    return waitFor([this] {
        QProcess xprop;
        xprop.setProcessEnvironment(m_environment);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        xprop.waitForFinished(startTimeoutMs);
        return xprop.readAllStandardOutput().contains("window id");
    }, startTimeoutMs);
}

bool TrayDesktop::startCompositor()
{
    if (!m_compositor)
        m_compositor = launch(QStringLiteral("xcompmgr"), {}, QStringLiteral("xcompmgr"));
    return m_compositor->waitForStarted(startTimeoutMs);
}

void TrayDesktop::stopCompositor()
{
    stop(m_compositor);
    m_compositor = nullptr;
}

bool TrayDesktop::startAudio()
{
    const QString runtime = path(QStringLiteral("run"));
    launch(QStringLiteral("pulseaudio"),
           {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
            QStringLiteral("--disallow-exit"), QStringLiteral("--load=module-null-sink sink_name=nullsink"),
            QStringLiteral("--load=module-native-protocol-unix")},
           QStringLiteral("pulseaudio"));
    m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime
                                                             + QStringLiteral("/pulse/native"));
    m_environment.insert(QStringLiteral("PULSE_SINK"), QStringLiteral("nullsink"));
    return waitFor([this] {
        QProcess pactl;
        pactl.setProcessEnvironment(m_environment);
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        return pactl.waitForFinished(startTimeoutMs) && pactl.exitCode() == 0;
    }, startTimeoutMs);
}

bool TrayDesktop::startPanel(Panel panel, Edge edge, const std::function<void()> &whilePolling)
{
    const bool top = edge == Edge::top;
    const auto launchPanel = [&] {
        switch (panel) {
        case Panel::xfce: {
            QByteArray channel(xfcePanelChannel);
            channel.replace("%POSITION%", top ? "p=6;x=0;y=0" : "p=8;x=0;y=0");
            writeFile(path(QStringLiteral("home/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml")),
                      channel);
            m_panelClass = QStringLiteral("xfce4-panel");
            m_panel = launch(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")},
                             QStringLiteral("xfce4-panel"));
            break;
        }
        case Panel::lxqt: {
            // One panel: a spacer, then the status notifier plugin (which brings its own watcher).
            QByteArray config = "[General]\n__userfile__=true\npanels=panel1\n\n[panel1]\nalignment=-1\n"
                                "position=%POSITION%\nplugins=spacer, statusnotifier\npanelSize=32\n"
                                "iconSize=22\nwidth=100\nwidthPercent=true\n\n[spacer]\ntype=spacer\n"
                                "expandable=true\n\n[statusnotifier]\ntype=statusnotifier\n";
            config.replace("%POSITION%", top ? "Top" : "Bottom");
            writeFile(path(QStringLiteral("home/.config/lxqt/panel.conf")), config);
            m_panelClass = QStringLiteral("lxqt-panel");
            m_panel = launch(QStringLiteral("lxqt-panel"), {}, QStringLiteral("lxqt-panel"));
            break;
        }
        case Panel::trayer:
            m_panelClass = QStringLiteral("trayer");
            m_panel = launch(QStringLiteral("trayer"),
                             {QStringLiteral("--edge"), top ? QStringLiteral("top") : QStringLiteral("bottom"),
                              QStringLiteral("--align"), QStringLiteral("right"), QStringLiteral("--widthtype"),
                              QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                              QStringLiteral("--SetDockType"), QStringLiteral("true"),
                              QStringLiteral("--SetPartialStrut"), QStringLiteral("true")},
                             QStringLiteral("trayer"));
            break;
        case Panel::tint2: {
            QFile shipped(QStringLiteral("/etc/xdg/tint2/tint2rc"));
            if (!shipped.open(QIODevice::ReadOnly)) {
                m_error = QStringLiteral("no /etc/xdg/tint2/tint2rc");
                return false;
            }
            QByteArray config;
            for (const QByteArray &line : shipped.readAll().split('\n'))
                config += (line.startsWith("panel_position")
                               ? QByteArray("panel_position = ") + (top ? "top" : "bottom") + " center horizontal"
                               : line)
                    + '\n';
            writeFile(path(QStringLiteral("tint2rc")), config);
            m_panelClass = QStringLiteral("tint2");
            m_panel = launch(QStringLiteral("tint2"), {QStringLiteral("-c"), path(QStringLiteral("tint2rc"))},
                             QStringLiteral("tint2"));
            break;
        }
        }
        return true;
    };
    // Up once its bar is on the screen and its tray has taken the XEmbed selection (lxqt-panel
    // here hosts StatusNotifier items only).
    const bool statusNotifierOnly = panel == Panel::lxqt;
    const auto isUp = [&] {
        if (whilePolling)
            whilePolling();
        return !visibleWindowsOfClass(m_panelClass).isEmpty()
            && (statusNotifierOnly || selectionOwned(QByteArrayLiteral("_NET_SYSTEM_TRAY_S0")));
    };
    // trayer now and then takes the tray selection and never maps its bar (about one start in
    // six here, with the window manager just up); a fresh start of the panel maps it.
    bool barUp = false;
    for (int attempt = 0; attempt < 3 && !barUp; ++attempt) {
        if (attempt > 0)
            stop(m_panel);
        if (!launchPanel())
            return false;
        barUp = waitFor(isUp, attempt < 2 ? startTimeoutMs / 2 : startTimeoutMs);
    }
    if (!barUp) {
        m_error = QStringLiteral("%1 did not come up (%2 visible windows, tray selection %3): %4")
                      .arg(m_panelClass)
                      .arg(visibleWindowsOfClass(m_panelClass).size())
                      .arg(selectionOwned(QByteArrayLiteral("_NET_SYSTEM_TRAY_S0")) ? "owned" : "free")
                      .arg(log(m_panelClass) + windowTree());
        return false;
    }
    if (panel == Panel::xfce || panel == Panel::lxqt) {
        // Its status tray is a plugin that comes up a moment after the bar.
        QDBusConnection connection = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("desktop-%1").arg(m_display));
        const bool watcherUp = waitFor([&] {
            if (whilePolling)
                whilePolling();
            return connection.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
        }, startTimeoutMs);
        QDBusConnection::disconnectFromBus(connection.name());
        if (!watcherUp) {
            m_error = m_panelClass + QStringLiteral("'s status tray did not come up: ") + log(m_panelClass);
            return false;
        }
    }
    return true;
}

void TrayDesktop::stopPanel()
{
    stop(m_panel);
    m_panel = nullptr;
}

QRect TrayDesktop::barGeometry()
{
    QRect widest;
    for (const QString &window : visibleWindowsOfClass(m_panelClass)) {
        const QRect geometry = windowGeometry(window);
        if (geometry.width() > widest.width())
            widest = geometry;
    }
    return widest;
}

bool TrayDesktop::selectionOwned(const QByteArray &selection)
{
    if (!m_x11) {
        m_x11 = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_x11)) {
            xcb_disconnect(m_x11);
            m_x11 = nullptr;
            return false;
        }
    }
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_x11, xcb_intern_atom(m_x11, false, selection.size(), selection.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(m_x11, xcb_get_selection_owner(m_x11, atom->atom), nullptr);
    const bool owned = owner && owner->owner != 0;
    std::free(owner);
    std::free(atom);
    return owned;
}

QProcess *TrayDesktop::launch(const QString &program, const QStringList &arguments, const QString &name)
{
    return startProcess(program, arguments, name, m_environment);
}

QProcess *TrayDesktop::startProcess(const QString &program, const QStringList &arguments,
                                       const QString &name, const QProcessEnvironment &environment)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment);
    process->setObjectName(name);
    if (name != QLatin1String("xvfb") && name != QLatin1String("dbus")) {
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(path(name + QStringLiteral(".log")), QIODevice::Append);
    }
    // Should the test itself be killed (a timeout), its desktop goes with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, arguments);
    process->waitForStarted(startTimeoutMs);
    m_processes.append(process);
    return process;
}

void TrayDesktop::stop(QProcess *process)
{
    if (!process || !m_processes.removeOne(process))
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    delete process;
}

QString TrayDesktop::xdotool(const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(startTimeoutMs);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList TrayDesktop::visibleWindowsNamed(const QString &pattern)
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   pattern});
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TrayDesktop::visibleWindowsOfClass(const QString &windowClass)
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                   QLatin1Char('^') + windowClass + QLatin1Char('$')});
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect TrayDesktop::windowGeometry(const QString &window)
{
    return parseWindowGeometry(xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
}

QImage TrayDesktop::screenshot()
{
    QProcess import;
    import.setProcessEnvironment(m_environment);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    import.waitForFinished(startTimeoutMs);
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

QString TrayDesktop::windowTree()
{
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(m_environment);
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished(startTimeoutMs);
    return QStringLiteral("\n--- windows:\n") + QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
}

QString TrayDesktop::log(const QString &name) const
{
    QFile file(path(name + QStringLiteral(".log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll().right(4000));
}

bool TrayDesktop::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

ColourMatch findColour(const QImage &image, const QRect &area, QRgb colour, int tolerance)
{
    ColourMatch match;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAbs(qRed(pixel) - qRed(colour)) <= tolerance
                && qAbs(qGreen(pixel) - qGreen(colour)) <= tolerance
                && qAbs(qBlue(pixel) - qBlue(colour)) <= tolerance) {
                ++match.count;
                match.bounds |= QRect(x, y, 1, 1);
            }
        }
    return match;
}
