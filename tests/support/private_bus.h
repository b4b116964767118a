#pragma once

#include <QString>

#include <sys/types.h>

// A D-Bus session bus of one test program's own, for tests that own well-known names (MPRIS,
// a tray watcher) and need no screen. Start it before the QCoreApplication and before anything
// asks for the session bus: Qt connects to the address in the environment once, and keeps it.
// The daemon is this process's child and is told to end with it, so a test killed at its
// deadline leaves no bus behind.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it (the children this process
    // starts inherit it). Returns why it failed, or empty.
    QString start();
    void stop();

    QString address() const { return m_address; }

private:
    QString m_address;
    pid_t m_pid = 0;
};

