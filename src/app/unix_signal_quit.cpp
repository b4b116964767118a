#include "app/unix_signal_quit.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_loopRunning = 0;
constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int)
{
    // Only async-signal-safe calls here: _exit and write.
    if (!g_loopRunning || g_signalPipe[1] < 0)
        ::_exit(0);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

void UnixSignalQuit::installHandlers()
{
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_signalPipe[0] = g_signalPipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : quitSignals)
        sigaction(sig, &action, nullptr);
}

UnixSignalQuit::UnixSignalQuit(QObject *parent) : QObject(parent)
{
    installHandlers();
    if (g_signalPipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    // From the first turn of the loop on, a signal is a quit of the loop.
    QTimer::singleShot(0, this, [] { g_loopRunning = 1; });
}

UnixSignalQuit::~UnixSignalQuit()
{
    g_loopRunning = 0;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : quitSignals)
        sigaction(sig, &action, nullptr);
}
