#include "app/tray_host_monitor.h"

#include <QDBusConnection>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "private_test_main.h"
#include "status_notifier_watcher.h"

#include <memory>

namespace {
// A desktop panel's tray watcher on a thread of its own, so that the test can freeze it: a
// frozen thread holds the bus name and answers nothing, like a panel that hangs.
class WatcherThread : public QThread
{
public:
    ~WatcherThread() override
    {
        thaw();
        quit();
        wait();
    }

    bool startWatcher()
    {
        start();
        m_ready.acquire();
        return m_registered;
    }

    void freeze()
    {
        QMetaObject::invokeMethod(m_watcher, [this] { m_gate.acquire(); });
        m_frozen = true;
    }

    void thaw()
    {
        if (m_frozen)
            m_gate.release();
        m_frozen = false;
    }

protected:
    void run() override
    {
        StatusNotifierWatcher watcher;
        m_watcher = &watcher;
        m_registered = watcher.isRegistered();
        m_ready.release();
        exec();
    }

private:
    StatusNotifierWatcher *m_watcher = nullptr;
    QSemaphore m_ready;
    QSemaphore m_gate;
    bool m_registered = false;
    bool m_frozen = false;
};
// Only limits a hang: on a loaded machine a round trip through the bus may take seconds.
constexpr int k_deadline = 20000;
} // namespace

// The monitor against a tray watcher on a private bus. Off X11 there is no XEmbed tray to see.
class TestTrayHostMonitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsWatcherComingAndGoing();
    void frozenWatcherCountsAsNoHostUntilItAnswers();
};

void TestTrayHostMonitor::followsWatcherComingAndGoing()
{
    TrayHostMonitor monitor;
    QTRY_VERIFY_WITH_TIMEOUT(monitor.isSettled(), k_deadline);
    QVERIFY(!monitor.statusNotifierHost());
    QVERIFY(!monitor.statusNotifierWatcherUnresponsive());
    QVERIFY(!monitor.xembedTray());

    QSignalSpy changed(&monitor, &TrayHostMonitor::changed);
    auto watcher = std::make_unique<WatcherThread>();
    QVERIFY(watcher->startWatcher());
    QTRY_VERIFY_WITH_TIMEOUT(monitor.statusNotifierHost(), k_deadline);
    QCOMPARE(changed.size(), 1);

    watcher.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!monitor.statusNotifierHost(), k_deadline);
    QCOMPARE(changed.size(), 2);
}

void TestTrayHostMonitor::frozenWatcherCountsAsNoHostUntilItAnswers()
{
    WatcherThread watcher;
    QVERIFY(watcher.startWatcher());
    watcher.freeze();

    // Settled after its own short timeout, and without a host. Waiting on D-Bus's 25 s instead
    // would miss this deadline, which leaves a loaded machine ample room for the short one.
    TrayHostMonitor monitor;
    QSignalSpy settled(&monitor, &TrayHostMonitor::settled);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.isSettled(), 15000);
    QVERIFY(!monitor.statusNotifierHost());
    QVERIFY(monitor.statusNotifierWatcherUnresponsive());

    // Asked again a little later: once the panel answers, its tray is there.
    QSignalSpy changed(&monitor, &TrayHostMonitor::changed);
    watcher.thaw();
    QTRY_VERIFY_WITH_TIMEOUT(monitor.statusNotifierHost(),
                             TrayHostMonitor::retryUnresponsiveMs + k_deadline);
    QVERIFY(!monitor.statusNotifierWatcherUnresponsive());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(settled.size(), 1);
}

int main(int argc, char **argv)
{
    // The watcher's well-known name is this test's alone on a bus of its own.
    return execOnPrivateBus<QCoreApplication, TestTrayHostMonitor>(argc, argv, TestSound::none);
}
#include "tst_tray_host_monitor.moc"
