#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// Options that QGuiApplication and QApplication read themselves (Qt 6), with and without a value.
constexpr std::array k_qtValueOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "geometry", "title", "icon", "display", "name", "session", "style",
    "stylesheet", "qmljsdebugger",
};
constexpr std::array k_qtFlagOptions = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                        "testability"};

// "-platform" or "--platform" gives "platform"; anything that is not an option gives "".
QString optionName(const QString &argument)
{
    if (!argument.startsWith(u'-') || argument == QLatin1String("-") ||
        argument == QLatin1String("--"))
        return {};
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(u'=', 0, 0);
}

template <std::size_t N>
bool contains(const std::array<const char *, N> &names, const QString &name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char *candidate) { return name == QLatin1String(candidate); });
}

struct SplitArguments
{
    QStringList ours;    // program name first, for QCommandLineParser
    QString platform;    // the value of -platform, if one was given
};

SplitArguments splitArguments(const QStringList &arguments)
{
    SplitArguments split;
    split.ours << arguments.value(0, QStringLiteral("solvane"));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString name = optionName(argument);
        if (contains(k_qtFlagOptions, name))
            continue;
        if (contains(k_qtValueOptions, name)) {
            QString value;
            if (argument.contains(u'='))
                value = argument.section(u'=', 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            if (name == QLatin1String("platform"))
                split.platform = value;
            continue;
        }
        split.ours << argument;
    }
    return split;
}

} // namespace

CommandLineOutcome parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Music from the system tray for focused work."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);

    const SplitArguments split = splitArguments(arguments);
    const bool parsed = parser.parse(split.ours);
    // Without an application object Qt cannot know the program's name for the usage line.
    const QString program = QFileInfo(split.ours.constFirst()).fileName();
    QString usage = parser.helpText();
    usage.replace(QLatin1String("<executable_name>"), program);

    CommandLineOutcome outcome;
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        const QString error = parsed ? QStringLiteral("Unexpected argument '%1'.")
                                           .arg(parser.positionalArguments().constFirst())
                                     : parser.errorText();
        outcome.action = CommandLineOutcome::Action::exit;
        outcome.exitCode = 2;
        outcome.standardError = QStringLiteral("%1: %2\n%3").arg(program, error, usage);
        return outcome;
    }
    if (parser.isSet(help)) {
        outcome.action = CommandLineOutcome::Action::exit;
        outcome.standardOutput = usage;
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.action = CommandLineOutcome::Action::exit;
        outcome.standardOutput = QStringLiteral("Solvane %1\n").arg(QStringLiteral(SOLVANE_VERSION));
        return outcome;
    }
    return outcome;
}

QString missingDisplayMessage(const QStringList &arguments, const QProcessEnvironment &environment)
{
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return {};
    QString platform = splitArguments(arguments).platform;
    if (platform.isEmpty())
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // Qt tries a ";"-separated list in order; one entry that draws without a display server
    // (offscreen, minimal, vnc, eglfs, linuxfb, ...) lets the start go on. An empty choice means
    // Qt's default, which on Linux is xcb or wayland.
    const QStringList choices = platform.split(u';', Qt::SkipEmptyParts);
    const bool needsDisplay =
        choices.isEmpty() || std::all_of(choices.begin(), choices.end(), [](const QString &choice) {
            const QString plugin = choice.section(u':', 0, 0).trimmed();
            return plugin == QLatin1String("xcb") || plugin.startsWith(QLatin1String("wayland"));
        });
    if (!needsDisplay)
        return {};
    return QStringLiteral(
        "Solvane needs a graphical desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
}
