#include "private_desktop.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads what a child writes to fd until it has written the given number of lines, closed it,
// or the time is up.
QByteArray readLines(int fd, int lines, int timeoutMs)
{
    QByteArray data;
    char buffer[256];
    for (int waited = 0; waited < timeoutMs && data.count('\n') < lines;) {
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

// Starts the program with its stdout on a pipe (or, for Xvfb, the pipe named by -displayfd);
// returns the pid.
pid_t spawn(QList<QByteArray> arguments, int *readEnd, bool displayFd)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    if (displayFd) {
        arguments.insert(1, QByteArray::number(fds[1]));
        arguments.insert(1, "-displayfd");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!displayFd) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[1]);
        }
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            if (displayFd)
                ::dup2(null, STDOUT_FILENO);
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

void end(pid_t &pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // The bus daemon forked itself away and is not our child: watch it with kill(0).
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid || (::kill(pid, 0) != 0 && errno == ESRCH)) {
            pid = 0;
            return;
        }
        ::usleep(100 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
}

} // namespace

PrivateDesktop::~PrivateDesktop()
{
    stop();
}

QString PrivateDesktop::start()
{
    int out = -1;
    // --fork: the daemon's own process stays, the one started here reports and exits.
    const pid_t launcher = spawn({"dbus-daemon", "--session", "--fork", "--nopidfile",
                                  "--print-address=1", "--print-pid=1"},
                                 &out, false);
    if (launcher < 0)
        return QStringLiteral("cannot start dbus-daemon");
    const QByteArray printed = readLines(out, 2, 10000);
    ::close(out);
    ::waitpid(launcher, nullptr, 0);
    const QList<QByteArray> lines = printed.trimmed().split('\n');
    if (lines.size() < 2)
        return QStringLiteral("dbus-daemon printed no address");
    m_busAddress = QString::fromUtf8(lines.at(0).trimmed());
    m_busPid = pid_t(lines.at(1).trimmed().toLong());

    // -noreset: an X server resets when its last client leaves, and refuses connections while it
    // does; a program started just after another quit would find no display.
    m_xPid = spawn({"Xvfb", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, &out, true);
    if (m_xPid < 0)
        return QStringLiteral("cannot start Xvfb");
    const QByteArray number = readLines(out, 1, 20000).trimmed();
    ::close(out);
    if (number.isEmpty())
        return QStringLiteral("Xvfb reported no display");
    m_display = QStringLiteral(":") + QString::fromLatin1(number);

    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_busAddress.toUtf8());
    qputenv("DISPLAY", m_display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return {};
}

void PrivateDesktop::stop()
{
    end(m_xPid);
    end(m_busPid);
}
