// The installed program, started from a temporary prefix in the test session, plays its tracks
// and shows its covers from that prefix and nowhere else: a track start opens a file under
// <prefix>/share/solvane/PreviewAudio, and the cover MPRIS publishes is the prefix's own (the
// first cover of every mode is swapped for a marker image that exists nowhere else).
//
// The run has a desktop of its own (a bus and an X server, with no tray host, so the panel
// opens in its ordinary "Solvane" window, where xdotool presses a button the way a user would),
// a sound server and XDG folders of its own: its names, its sound and its cover files meet
// nobody else's.

#include "install_prefix.h"
#include "private_desktop.h"
#include "private_test_main.h"
#include "private_pulse_server.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QColor kMarker(255, 0, 255);
PrivateDesktop *desktop = nullptr;

// Runs xdotool and returns its standard output, or an empty string if it failed.
std::optional<QString> xdotool(const QStringList &arguments, const QString &display,
                               int timeoutMs = 30000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The names of the files opened in the watched folder since the last call.
QStringList openedFiles(int inotifyFd)
{
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->len > 0)
                names.append(QString::fromLocal8Bit(event->name));
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

QVariantMap mprisMetadata()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.solvane"), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
}

} // namespace

class TestInstalledApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tracksAndCoversComeFromThePrefix();
    void cleanupTestCase();

private:
    std::unique_ptr<InstallPrefix> m_prefix;
    // The program's cache (where MPRIS's cover files go) and settings.
    QTemporaryDir m_home;
    QProcess m_app;
    int m_inotify = -1;
};

void TestInstalledApp::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is not installed");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the private bus did not answer");
    QVERIFY(m_home.isValid());

    m_prefix = std::make_unique<InstallPrefix>();
    QVERIFY2(m_prefix->ok(), qPrintable(m_prefix->log()));
    QImage marker(96, 96, QImage::Format_RGB32);
    marker.fill(kMarker);
    for (const char *mood : {"relaxation", "focus", "creative", "tempo"}) {
        const QString cover = m_prefix->path(
            QStringLiteral("share/solvane/CoverImages/%1-01.png").arg(QLatin1String(mood)));
        QVERIFY2(QFile::exists(cover), qPrintable(cover));
        QVERIFY(marker.save(cover, "PNG"));
    }
}

void TestInstalledApp::tracksAndCoversComeFromThePrefix()
{
    const QString audioDir = m_prefix->path(QStringLiteral("share/solvane/PreviewAudio"));
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(m_inotify >= 0);
    QVERIFY(inotify_add_watch(m_inotify, QFile::encodeName(audioDir).constData(), IN_OPEN) >= 0);

    const QString display = desktop->display();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    m_app.setProcessEnvironment(env);
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
    m_app.start(m_prefix->path(QStringLiteral("bin/solvane")), QStringList{});
    QVERIFY2(m_app.waitForStarted(30000), qPrintable(m_app.errorString()));

    // No tray host in this session: the panel comes up in its own window.
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Solvane$")},
                                   display, 60000)
                               .value_or(QString())
                               .section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(!window.isEmpty(), "the Solvane window did not appear");
    QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, display));

    // Every button before Quit starts a track (a mode, or play, which picks Focus), so press
    // the focused one and move on until a track file is opened.
    QStringList opened;
    for (int attempt = 0; attempt < 4 && opened.isEmpty(); ++attempt) {
        if (attempt > 0)
            xdotool({QStringLiteral("key"), QStringLiteral("Tab")}, display);
        xdotool({QStringLiteral("key"), QStringLiteral("space")}, display);
        // The first press gets the longest deadline: the audio backend may still be starting.
        if (QTest::qWaitFor([&] { return !(opened += openedFiles(m_inotify)).isEmpty(); },
                            attempt == 0 ? 60000 : 20000))
            break;
    }
    QVERIFY2(!opened.isEmpty(), "no track was opened from the prefix");
    QVERIFY2(opened.constFirst().endsWith(QLatin1String(".m4a")), qPrintable(opened.join(' ')));

    QVariantMap metadata;
    QTRY_VERIFY_WITH_TIMEOUT((metadata = mprisMetadata()).contains(QStringLiteral("mpris:artUrl")),
                             20000);
    const QUrl artUrl(metadata.value(QStringLiteral("mpris:artUrl")).toString());
    QVERIFY2(artUrl.isLocalFile(), qPrintable(artUrl.toString()));
    const QImage art(artUrl.toLocalFile());
    QVERIFY2(!art.isNull(), qPrintable(artUrl.toString()));
    const QColor centre = art.pixelColor(art.width() / 2, art.height() / 2);
    QVERIFY2(centre.red() > 240 && centre.green() < 16 && centre.blue() > 240,
             qPrintable(centre.name()));
}

void TestInstalledApp::cleanupTestCase()
{
    if (m_app.state() != QProcess::NotRunning) {
        m_app.terminate();
        if (!m_app.waitForFinished(20000)) {
            m_app.kill();
            m_app.waitForFinished();
            QFAIL("solvane did not end on SIGTERM");
        }
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
    }
    if (m_inotify >= 0)
        ::close(m_inotify);
}

int main(int argc, char **argv)
{
    // Static, so that they are ended on exit() too: QtTest ends that way after -functions.
    static PrivateDesktop own;
    if (const QString error = own.start(); !error.isEmpty()) {
        std::fprintf(stderr, "no private desktop: %s\n", qPrintable(error));
        return 1;
    }
    desktop = &own;
    return execWithSound<QCoreApplication, TestInstalledApp>(argc, argv, TestSound::privateServer);
}
#include "tst_installed_app.moc"
