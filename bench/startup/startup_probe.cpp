// Times the start-up of the application and of a bare Qt tray program on an X server
// (DISPLAY), with a tray watcher of its own on the session bus:
//   exec -> the tray item registered with the watcher;
//   Activate on the item -> the popup mapped (seen as a MapNotify on the root window), once
//   right as the item registers (a click as the icon appears) and once 0.5 s later.
// Prints median, min and max of each, and the ratio of the click as the icon appears.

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

// Starts binary, waits for its tray item, waits settleMs more, activates the item as a panel
// does on a click and times the popup's mapping; then ends the program with SIGTERM.
bool runOnce(StatusNotifierWatcher &watcher, MapWatcher &maps, const QString &binary,
             int settleMs, Sample *sample)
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
    app.start(binary, {});
    if (!waitFor([&] { return !watcher.itemService().isEmpty(); })) {
        std::fprintf(stderr, "%s: the tray item did not register\n", qPrintable(binary));
        return false;
    }
    sample->registeredMs = clock.nsecsElapsed() / 1e6;

    if (settleMs > 0) {
        QElapsedTimer settle;
        settle.start();
        waitFor([&] { return settle.hasExpired(settleMs); });
    }

    QDBusMessage activate = QDBusMessage::createMethodCall(
        watcher.itemService(), watcher.itemPath(), QStringLiteral("org.kde.StatusNotifierItem"),
        QStringLiteral("Activate"));
    activate << 0 << 0;
    clock.restart();
    QDBusConnection::sessionBus().asyncCall(activate);
    if (!waitFor([&] { return maps.mapped(); })) {
        std::fprintf(stderr, "%s: the popup did not appear\n", qPrintable(binary));
        return false;
    }
    sample->shownMs = clock.nsecsElapsed() / 1e6;

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    waitFor([&] { return app.state() == QProcess::NotRunning; });
    return app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString summary(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return QString::asprintf("median %6.1f ms (min %6.1f, max %6.1f)", median(values),
                             values.first(), values.last());
}

struct Figures
{
    QList<double> registered;
    QList<double> clickAtOnce;
    QList<double> clickSettled;
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    StatusNotifierWatcher watcher;
    MapWatcher maps;
    if (!watcher.isRegistered() || !maps.isValid()) {
        std::fprintf(stderr, "needs a session bus with no tray watcher and an X server in DISPLAY\n");
        return 1;
    }
    // SOLVANE_BENCH_BINARY measures another build of the application (an older one, say).
    const QString programs[2] = {
        qEnvironmentVariable("SOLVANE_BENCH_BINARY", QStringLiteral(SOLVANE_BINARY)),
        QStringLiteral(BARE_TRAY_BINARY)};
    Figures figures[2];
    Sample sample;
    // One run of each first (discarded), so that both start from warm caches; then the two
    // programs take turns, so that both see the same load on the machine.
    for (const QString &program : programs) {
        if (!runOnce(watcher, maps, program, 0, &sample))
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < 2; ++p) {
            if (!runOnce(watcher, maps, programs[p], 0, &sample))
                return 1;
            figures[p].registered << sample.registeredMs;
            figures[p].clickAtOnce << sample.shownMs;
            if (!runOnce(watcher, maps, programs[p], 500, &sample))
                return 1;
            figures[p].clickSettled << sample.shownMs;
        }
    }
    std::printf("start-up, %d runs each, Solvane against a bare Qt tray program in the same run\n",
                runs);
    const auto row = [&](const char *name, QList<double> Figures::*values) {
        std::printf("%-34s solvane   %s\n%-34s bare tray %s\n", name,
                    qPrintable(summary(figures[0].*values)), "",
                    qPrintable(summary(figures[1].*values)));
    };
    row("exec -> tray item registered", &Figures::registered);
    row("click as the icon appears -> popup", &Figures::clickAtOnce);
    row("click after 0.5 s -> popup", &Figures::clickSettled);
    const double bare = median(figures[1].clickAtOnce);
    std::printf("click as the icon appears: ratio %.2f (goal <= 1.5)\n",
                bare > 0 ? median(figures[0].clickAtOnce) / bare : -1.0);
    return 0;
}
