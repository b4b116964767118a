#include "private_desktop.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb with the given arguments; the display number comes on *readEnd (its -displayfd).
// Returns the pid.
pid_t startXvfb(QList<QByteArray> arguments, int *readEnd)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    arguments.prepend(QByteArray::number(fds[1]));
    arguments.prepend("-displayfd");
    arguments.prepend("Xvfb");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        QList<char *> argv;
        for (QByteArray &argument : arguments)
            argv.append(argument.data());
        argv.append(nullptr);
        ::execvp(argv.first(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    *readEnd = fds[0];
    return pid;
}

// The first line a child writes to fd, or what it wrote before it closed it or the time was up.
QByteArray readLine(int fd, int timeoutMs)
{
    QByteArray data;
    char buffer[64];
    for (int waited = 0; waited < timeoutMs && !data.contains('\n');) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0) {
            waited += 100;
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

} // namespace

PrivateDesktop::~PrivateDesktop()
{
    stop();
}

QString PrivateDesktop::start()
{
    if (const QString error = m_bus.start(); !error.isEmpty())
        return error;

    // -noreset: an X server resets when its last client leaves, and refuses connections while it
    // does; a program started just after another quit would find no display.
    int out = -1;
    m_xPid = startXvfb({"-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, &out);
    if (m_xPid < 0)
        return QStringLiteral("cannot start Xvfb");
    const QByteArray number = readLine(out, 20000).trimmed();
    ::close(out);
    if (number.isEmpty())
        return QStringLiteral("Xvfb reported no display");
    m_display = QStringLiteral(":") + QString::fromLatin1(number);

    // The programs the test starts find the same bus as their system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address().toUtf8());
    qputenv("DISPLAY", m_display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return {};
}

void PrivateDesktop::stop()
{
    if (m_xPid > 0) {
        ::kill(m_xPid, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 50 && !(ended = ::waitpid(m_xPid, nullptr, WNOHANG) == m_xPid); ++i)
            ::usleep(100 * 1000);
        if (!ended) {
            ::kill(m_xPid, SIGKILL);
            ::waitpid(m_xPid, nullptr, 0);
        }
        m_xPid = 0;
    }
    m_bus.stop();
}
