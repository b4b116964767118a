#include "status_notifier_watcher.h"

#include <QDBusMessage>

namespace {
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
}

StatusNotifierWatcher::StatusNotifierWatcher()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("status-notifier-watcher")))
{
    m_connection.registerObject(watcherPath, this, QDBusConnection::ExportAllContents);
    m_registered = m_connection.registerService(serviceName());
}

StatusNotifierWatcher::~StatusNotifierWatcher()
{
    m_connection.unregisterService(serviceName());
    m_connection.unregisterObject(watcherPath);
    QDBusConnection::disconnectFromBus(m_connection.name());
}

QString StatusNotifierWatcher::serviceName()
{
    return QStringLiteral("org.kde.StatusNotifierWatcher");
}

void StatusNotifierWatcher::forgetItem()
{
    m_items.clear();
    m_itemService.clear();
    m_itemPath.clear();
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &serviceOrPath)
{
    // Items give either their bus name or, on their unique name, an object path.
    const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
    m_itemService = isPath ? message().service() : serviceOrPath;
    m_itemPath = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
    m_items << m_itemService + m_itemPath;
    Q_EMIT StatusNotifierItemRegistered(m_itemService + m_itemPath);
}
