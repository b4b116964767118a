// Times the two start-up figures of the application on an X server (DISPLAY), with a tray
// watcher of its own on the session bus:
//   exec -> the tray item registered with the watcher;
//   Activate on the item -> the panel window mapped (seen as a MapNotify on the root window).
// One cold-ish run first (discarded), then the warm runs; prints median, min and max of each.

#include "status_notifier_watcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <signal.h>

namespace {
constexpr int timeoutMs = 20000;

// Spins the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Watches the root window for newly mapped override-redirect windows (the popup).
class MapWatcher
{
public:
    MapWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                       QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
    ~MapWatcher()
    {
        m_notifier.reset();
        xcb_disconnect(m_connection);
    }
    bool isValid() const { return m_notifier != nullptr; }
    void reset() { m_mapped = false; }
    bool mapped()
    {
        drain();
        return m_mapped;
    }

private:
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->override_redirect)
                    m_mapped = true;
            }
            free(event);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_mapped = false;
};

struct Sample
{
    double registeredMs = 0;
    double shownMs = 0;
};

bool runOnce(StatusNotifierWatcher &watcher, MapWatcher &maps, Sample *sample)
{
    watcher.forgetItem();
    maps.reset();
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);

    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral(SOLVANE_BINARY), {});
    if (!waitFor([&] { return !watcher.itemService().isEmpty(); })) {
        std::fprintf(stderr, "the tray item did not register\n");
        return false;
    }
    sample->registeredMs = clock.nsecsElapsed() / 1e6;

    // Give the deferred start-up work its turn, as a user's first click would.
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.hasExpired(500); });

    QDBusMessage activate = QDBusMessage::createMethodCall(
        watcher.itemService(), watcher.itemPath(), QStringLiteral("org.kde.StatusNotifierItem"),
        QStringLiteral("Activate"));
    activate << 0 << 0;
    clock.restart();
    QDBusConnection::sessionBus().asyncCall(activate);
    if (!waitFor([&] { return maps.mapped(); })) {
        std::fprintf(stderr, "the panel did not appear\n");
        return false;
    }
    sample->shownMs = clock.nsecsElapsed() / 1e6;

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    waitFor([&] { return app.state() == QProcess::NotRunning; });
    return app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
}

void report(const char *name, QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%-32s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%lld runs)\n", name,
                median, values.first(), values.last(), static_cast<long long>(n));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 10;

    StatusNotifierWatcher watcher;
    MapWatcher maps;
    if (!watcher.isRegistered() || !maps.isValid()) {
        std::fprintf(stderr, "needs a session bus with no tray watcher and an X server in DISPLAY\n");
        return 1;
    }
    Sample sample;
    if (!runOnce(watcher, maps, &sample))
        return 1;
    QList<double> registered;
    QList<double> shown;
    for (int i = 0; i < runs; ++i) {
        if (!runOnce(watcher, maps, &sample))
            return 1;
        registered << sample.registeredMs;
        shown << sample.shownMs;
    }
    report("exec -> tray item registered", registered);
    report("activation -> panel mapped", shown);
    return 0;
}
