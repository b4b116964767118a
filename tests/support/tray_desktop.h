#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A small desktop with a tray for one test case: an X server (Xvfb with a white root), a D-Bus
// session bus, its own HOME and XDG folders, and on request a window manager, a real panel from
// Debian, a compositing manager and a PulseAudio server with a null sink. Every process it
// starts is ended by its id when the object goes; nothing is shared with the test session's own
// display, bus or sink, so cases run side by side.
class TrayDesktop
{
public:
    enum class Edge { top, bottom };
    enum class Panel { xfce, lxqt, trayer, tint2 };

    static constexpr QSize screenSize{1280, 800};

    TrayDesktop();
    ~TrayDesktop();
    TrayDesktop(const TrayDesktop &) = delete;
    TrayDesktop &operator=(const TrayDesktop &) = delete;

    // Xvfb and the session bus. False, with the reason in error(), when either does not come up.
    bool start();
    const QString &error() const { return m_error; }

    QString display() const { return m_display; }
    QString busAddress() const { return m_busAddress; }
    // The environment for programs on this desktop (display, bus, folders; audio once started).
    QProcessEnvironment environment() const { return m_environment; }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    bool startWindowManager();
    bool startCompositor();
    void stopCompositor();
    // A PulseAudio server of this desktop's own, with a null sink "nullsink" as its default.
    bool startAudio();
    // Starts the panel and waits until its bar is on the screen and its tray is up: the XEmbed
    // selection, and for the StatusNotifier hosts (xfce4-panel, lxqt-panel) the watcher.
    // While waiting, each poll also calls whilePolling (a test watching the screen meanwhile).
    bool startPanel(Panel panel, Edge edge, const std::function<void()> &whilePolling = {});
    void stopPanel();
    // Where the bar is, once it is up.
    QRect barGeometry();
    // Whether an X11 selection of screen 0 (such as "_NET_SYSTEM_TRAY_S0") has an owner.
    bool selectionOwned(const QByteArray &selection);

    // Starts a program on this desktop; its output goes to a log file of the same name.
    QProcess *launch(const QString &program, const QStringList &arguments, const QString &name);
    // Ends one of the launched programs (SIGTERM, then SIGKILL), by its process id.
    void stop(QProcess *process);

    // xdotool against this desktop's display.
    QString xdotool(const QStringList &arguments, int *exitCode = nullptr);
    // The ids of visible windows whose title matches a regular expression.
    QStringList visibleWindowsNamed(const QString &pattern);
    QStringList visibleWindowsOfClass(const QString &windowClass);
    QRect windowGeometry(const QString &window);
    // The whole screen as a person sees it.
    QImage screenshot();
    // A program's output to the log, for failure messages.
    QString log(const QString &name) const;
    // All windows of the display, for failure messages.
    QString windowTree();

private:
    QProcess *startProcess(const QString &program, const QStringList &arguments,
                           const QString &name, const QProcessEnvironment &environment);
    bool waitFor(const std::function<bool()> &condition, int timeoutMs);

    QTemporaryDir m_dir;
    QString m_error;
    QString m_display;
    QString m_busAddress;
    QProcessEnvironment m_environment;
    QList<QProcess *> m_processes; // in start order; ended in reverse
    QProcess *m_panel = nullptr;
    QProcess *m_compositor = nullptr;
    QString m_panelClass;
    struct xcb_connection_t *m_x11 = nullptr;
};

// Pixels of an image close to a colour (each channel within tolerance), and their bounds.
struct ColourMatch
{
    int count = 0;
    QRect bounds;
};
ColourMatch findColour(const QImage &image, const QRect &area, QRgb colour, int tolerance);
