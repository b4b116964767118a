#include "app/tray_host_monitor.h"

#include "app/x11_selection_watcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
} // namespace

TrayHostMonitor::TrayHostMonitor(QDBusConnection connection, QObject *parent)
    : QObject(parent), m_connection(std::move(connection))
{
    m_selections = std::make_unique<X11SelectionWatcher>(
        QList<QByteArray>{QByteArrayLiteral("_NET_SYSTEM_TRAY_S%1")});
    connect(m_selections.get(), &X11SelectionWatcher::ownerChanged, this,
            [this] { Q_EMIT changed(); });

    m_retry.setSingleShot(true);
    m_retry.setInterval(retryUnresponsiveMs);
    connect(&m_retry, &QTimer::timeout, this, &TrayHostMonitor::probe);

    if (!m_connection.isConnected()) {
        m_settled = true;
        return;
    }
    m_serviceWatcher = new QDBusServiceWatcher(watcherService, m_connection,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (newOwner.isEmpty()) {
                    ++m_probeGeneration;
                    setStatusNotifierHost(false, false);
                }
                else
                    probe();
            });
    // A watcher may be up before any host; the host says so when it registers.
    m_connection.connect(watcherService, watcherPath, watcherInterface,
                         QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(probe()));
    probe();
}

TrayHostMonitor::~TrayHostMonitor() = default;

bool TrayHostMonitor::xembedTray() const
{
    return m_selections->isOwned(0);
}

void TrayHostMonitor::probe()
{
    m_retry.stop();
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    const quint64 generation = ++m_probeGeneration;
    auto *pending = new QDBusPendingCallWatcher(m_connection.asyncCall(get, answerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // Only the latest question counts; an older answer may describe a gone owner.
                if (generation != m_probeGeneration)
                    return;
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (!reply.isError()) {
                    setStatusNotifierHost(reply.value().variant().toBool(), false);
                    return;
                }
                const bool timedOut = reply.error().type() == QDBusError::NoReply
                    || reply.error().type() == QDBusError::Timeout
                    || reply.error().type() == QDBusError::TimedOut;
                setStatusNotifierHost(false, timedOut);
                if (timedOut)
                    m_retry.start();
            });
}

void TrayHostMonitor::setStatusNotifierHost(bool present, bool unresponsive)
{
    const bool changedHost = present != m_statusNotifierHost;
    m_statusNotifierHost = present;
    m_unresponsive = unresponsive;
    if (!unresponsive)
        m_retry.stop();
    if (!m_settled) {
        m_settled = true;
        Q_EMIT settled();
        return;
    }
    if (changedHost)
        Q_EMIT changed();
}
