#pragma once

#include "private_bus.h"

#include <QString>

#include <sys/types.h>

// A desktop of one test's own: a D-Bus daemon (the session bus, and the system bus of the
// programs the test starts) and an Xvfb server. Nothing of it is shared with tests that run at
// the same time, so a test may own well-known names (a portal, locale1, a tray watcher) and
// read the screen's pixels. Start it before the QApplication: the process's own bus connections
// and its screen are then on it.
class PrivateDesktop
{
public:
    PrivateDesktop() = default;
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

    // Starts both and points this process's environment at them (DBUS_SESSION_BUS_ADDRESS,
    // DBUS_SYSTEM_BUS_ADDRESS, DISPLAY, QT_QPA_PLATFORM=xcb). Returns why it failed, or empty.
    QString start();
    // Ends, by their ids, what start() started.
    void stop();

    QString busAddress() const { return m_bus.address(); }
    QString display() const { return m_display; }

private:
    PrivateBus m_bus;
    QString m_display;
    pid_t m_xPid = 0;
};
