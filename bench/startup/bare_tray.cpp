// The reference for the start-up benchmark: the least a Qt tray program does. A tray icon whose
// click shows a frameless popup of the panel's size with one label; SIGTERM quits.

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_signalPipe[2];

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, onSignal);
    QSocketNotifier quitNotifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QApplication::quit);

    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGray);
    QSystemTrayIcon icon{QIcon(pixmap)};

    QWidget popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&popup);
    layout->addWidget(new QLabel(QStringLiteral("Popup")));
    popup.resize(300, 420);
    QObject::connect(&icon, &QSystemTrayIcon::activated, &popup,
                     [&](QSystemTrayIcon::ActivationReason reason) {
                         if (reason != QSystemTrayIcon::Trigger)
                             return;
                         popup.move(QCursor::pos());
                         popup.show();
                     });
    icon.show();
    return QApplication::exec();
}
