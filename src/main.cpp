#include "app/single_instance.h"
#include "app/solvane_app.h"
#include "app/unix_signal_quit.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("solvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Solvane"));
    QApplication::setDesktopFileName(QStringLiteral("solvane"));
    // The panel and the settings window come and go; only Quit (or a signal) ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Outcome::primary:
        break;
    case SingleInstance::Outcome::handedOver:
        return 0;
    case SingleInstance::Outcome::noAnswer:
        std::fputs("Solvane is already running but does not answer.\n", stderr);
        return 1;
    }

    UnixSignalQuit signalQuit;
    SolvaneApp shell;
    QObject::connect(&instance, &SingleInstance::showPanelRequested, &shell,
                     &SolvaneApp::showPanel);
    shell.start();
    return QApplication::exec();
}
