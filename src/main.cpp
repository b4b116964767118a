#include "app/command_line.h"
#include "app/single_instance.h"
#include "app/solvane_app.h"
#include "app/unix_signal_quit.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before anything that can block (the display, the bus): a signal during start-up is a
    // normal end.
    UnixSignalQuit::installHandlers();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineOutcome commandLine = parseCommandLine(arguments);
    if (commandLine.action == CommandLineOutcome::Action::exit) {
        std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }
    const QString noDisplay =
        missingDisplayMessage(arguments, QProcessEnvironment::systemEnvironment());
    if (!noDisplay.isEmpty()) {
        std::fputs(noDisplay.toLocal8Bit().constData(), stderr);
        return 1;
    }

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
