#include "private_pulse_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QThread>

PrivatePulseServer::PrivatePulseServer() : m_previousServer(qgetenv("PULSE_SERVER")) {}

PrivatePulseServer::~PrivatePulseServer()
{
    kill();
    qputenv("PULSE_SERVER", m_previousServer);
}

bool PrivatePulseServer::start()
{
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime + QStringLiteral("/state"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The stream restore database lives here, so it outlives a kill, as on a desktop.
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), runtime + QStringLiteral("/state"));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // Off the session bus, where the session's own server holds the PulseAudio name.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("-n"), QStringLiteral("--disallow-exit"),
                    QStringLiteral("--log-level=error"),
                    QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                    QStringLiteral("--load=module-native-protocol-unix"),
                    QStringLiteral("--load=module-stream-restore restore_device=false")});
    if (!m_server.waitForStarted(5000))
        return false;
    qputenv("PULSE_SERVER", "unix:" + runtime.toUtf8() + "/pulse/native");
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!pactl({QStringLiteral("info")}).isEmpty()) {
            pactl({QStringLiteral("set-default-sink"), QStringLiteral("nullsink")});
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void PrivatePulseServer::kill()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.kill();
    m_server.waitForFinished(5000);
}

QString PrivatePulseServer::pactl(const QStringList &arguments) const
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.isEmpty() ? QStringLiteral(" ") : out;
}

QList<QPair<int, int>> PrivatePulseServer::sinkInputVolumes() const
{
    QList<QPair<int, int>> inputs;
    for (const SinkInput &input : sinkInputs())
        inputs.append({input.index, input.volumePercent});
    return inputs;
}

QList<PrivatePulseServer::SinkInput> PrivatePulseServer::sinkInputs() const
{
    QList<SinkInput> inputs;
    const QString listing = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    static const QRegularExpression head(QStringLiteral("Sink Input #(\\d+)"));
    static const QRegularExpression volume(QStringLiteral("^\\s*Volume: [^:]+:\\s*\\d+ / +(\\d+)%"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression corked(QStringLiteral("^\\s*Corked: (\\w+)"),
                                           QRegularExpression::MultilineOption);
    QList<QRegularExpressionMatch> heads;
    for (QRegularExpressionMatchIterator it = head.globalMatch(listing); it.hasNext();)
        heads.append(it.next());
    for (qsizetype i = 0; i < heads.size(); ++i) {
        // Each stream's fields lie between its heading and the next one.
        const qsizetype end = i + 1 < heads.size() ? heads[i + 1].capturedStart() : listing.size();
        const QString block = listing.mid(heads[i].capturedEnd(), end - heads[i].capturedEnd());
        SinkInput input;
        input.index = heads[i].captured(1).toInt();
        if (const QRegularExpressionMatch level = volume.match(block); level.hasMatch())
            input.volumePercent = level.captured(1).toInt();
        input.corked = corked.match(block).captured(1) == QStringLiteral("yes");
        inputs.append(input);
    }
    return inputs;
}
