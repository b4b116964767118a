#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The command line, read before any QApplication exists: --help and --version answer without
// starting the desktop side or touching the bus, and a start with no display to draw on ends with
// one clear line instead of Qt's abort. Qt's own options (-platform, -display, ...) pass through
// untouched for QApplication to take.
struct CommandLineOutcome
{
    enum class Action { run, exit };
    Action action = Action::run;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

CommandLineOutcome parseCommandLine(const QStringList &arguments);

// The one line to print when the chosen Qt platform needs a display server and none is named in
// the environment; empty when the start can go on (a display is there, or the platform draws
// without one, such as offscreen).
QString missingDisplayMessage(const QStringList &arguments, const QProcessEnvironment &environment);
