// The real binary's command line: answers and exit codes, and that none of these starts touch
// the session bus (a listening socket stands in for it and must see no connection).
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersWithoutStarting_data();
    void answersWithoutStarting();
};

void TestCommandLine::answersWithoutStarting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; "-" leaves it unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");

    const QString version = QStringLiteral("Solvane " SOLVANE_VERSION "\n");
    const QString noDisplay = QStringLiteral(
        "Solvane needs a graphical desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
    QTest::newRow("--version") << QStringList{"--version"} << "-" << 0 << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << "-" << 0 << version << "";
    QTest::newRow("--help") << QStringList{"--help"} << "-" << 0 << "Usage: solvane [options]"
                            << "";
    QTest::newRow("-h lists --version") << QStringList{"-h"} << "-" << 0 << "--version" << "";
    QTest::newRow("Qt's own options pass")
        << QStringList{"-platform", "offscreen", "-reverse", "--version"} << "-" << 0 << version
        << "";
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << "-" << 2 << "" << "Unknown option 'bogus'.";
    QTest::newRow("unknown option shows usage")
        << QStringList{"--bogus"} << "-" << 2 << "" << "Usage: solvane [options]";
    QTest::newRow("stray argument")
        << QStringList{"stray"} << "-" << 2 << "" << "Unexpected argument 'stray'.";
    QTest::newRow("no display, Qt's default platform") << QStringList{} << "-" << 1 << ""
                                                       << noDisplay;
    QTest::newRow("no display, xcb") << QStringList{} << "xcb" << 1 << "" << noDisplay;
    QTest::newRow("no display, wayland list")
        << QStringList{} << "wayland;xcb" << 1 << "" << noDisplay;
    QTest::newRow("no display, -platform xcb")
        << QStringList{"-platform", "xcb"} << "offscreen" << 1 << "" << noDisplay;
}

void TestCommandLine::answersWithoutStarting()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QLocalServer fakeBus;
    const QString busPath = dir.filePath(QStringLiteral("bus"));
    QVERIFY(fakeBus.listen(busPath));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (platform != QLatin1String("-"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + busPath);

    QProcess solvane;
    solvane.setProcessEnvironment(environment);
    solvane.start(QStringLiteral(SOLVANE_BINARY), arguments);
    QVERIFY(solvane.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(solvane.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(solvane.readAllStandardError());

    QCOMPARE(solvane.exitStatus(), QProcess::NormalExit);
    QVERIFY2(solvane.exitCode() == exitCode, qPrintable(out + err));
    if (stdoutHas.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out));
    else
        QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    if (stderrHas.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else if (exitCode == 1)
        QCOMPARE(err, stderrHas); // the one line, and nothing of Qt's
    else
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
    QCoreApplication::processEvents();
    QVERIFY(!fakeBus.hasPendingConnections());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
