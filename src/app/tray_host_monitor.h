#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <memory>

class QDBusServiceWatcher;
class X11SelectionWatcher;

// Knows whether a tray can show the icon, and follows it as panels come and go: a
// StatusNotifier host (the watcher org.kde.StatusNotifierWatcher with a host registered) on the
// session bus, or an XEmbed tray (the owner of _NET_SYSTEM_TRAY_S<n>) on X11.
//
// The watcher is only ever asked asynchronously and with a short timeout: one that holds its
// name but does not answer (a frozen panel) counts as no host, and is asked again a little
// later, so nothing here waits on it. Qt's own tray code asks the same watcher synchronously
// (with D-Bus's 25 s timeout): callers ask Qt only once statusNotifierHost() is true.
class TrayHostMonitor : public QObject
{
    Q_OBJECT
public:
    explicit TrayHostMonitor(QDBusConnection connection = QDBusConnection::sessionBus(),
                             QObject *parent = nullptr);
    ~TrayHostMonitor() override;

    // Until the first answer about the watcher (or its timeout) nothing is known yet.
    bool isSettled() const { return m_settled; }
    // A StatusNotifier host that answered its watcher's property.
    bool statusNotifierHost() const { return m_statusNotifierHost; }
    // The watcher's name is owned, but its owner did not answer in time.
    bool statusNotifierWatcherUnresponsive() const { return m_unresponsive; }
    bool xembedTray() const;

    static constexpr int answerTimeoutMs = 1000;
    static constexpr int retryUnresponsiveMs = 5000;

Q_SIGNALS:
    // Once, when the first question about the watcher is answered or has timed out.
    void settled();
    // Whenever either kind of tray appears or goes; an XEmbed tray that was replaced by
    // another (a panel restarting) also counts.
    void changed();

private Q_SLOTS:
    void probe();

private:
    void setStatusNotifierHost(bool present, bool unresponsive);

    QDBusConnection m_connection;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    std::unique_ptr<X11SelectionWatcher> m_selections;
    QTimer m_retry;
    quint64 m_probeGeneration = 0;
    bool m_settled = false;
    bool m_statusNotifierHost = false;
    bool m_unresponsive = false;
};
