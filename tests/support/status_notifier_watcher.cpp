#include "status_notifier_watcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QtEndian>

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

QList<QImage> StatusNotifierWatcher::itemIconPixmaps()
{
    QDBusMessage get = QDBusMessage::createMethodCall(m_itemService, m_itemPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
    const QDBusMessage reply = m_connection.call(get, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return readPixmaps(
        reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>());
}

QList<QImage> StatusNotifierWatcher::readPixmaps(const QDBusArgument &argument)
{
    QList<QImage> images;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
        if (width <= 0 || height <= 0 || pixels.size() != qsizetype(width) * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qFromBigEndian<quint32>(pixels.constData() + 4 * (qsizetype(y) * width + x));
        }
        images << image;
    }
    argument.endArray();
    return images;
}
