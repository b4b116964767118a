#include "localization/locale1_change_notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <utility>

namespace {

const QString locale1Service = QStringLiteral("org.freedesktop.locale1");
const QString locale1Path = QStringLiteral("/org/freedesktop/locale1");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString propertiesChanged = QStringLiteral("PropertiesChanged");

bool serviceIsAvailable(const QDBusConnection &connection)
{
    QDBusConnectionInterface *bus = connection.interface();
    if (!bus)
        return false;
    if (bus->isServiceRegistered(locale1Service).value())
        return true;
    // localed is usually started on demand, so an activatable name counts as present.
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusReply<QStringList> names = connection.call(call);
    return names.isValid() && names.value().contains(locale1Service);
}

} // namespace

Locale1ChangeNotifier::Locale1ChangeNotifier(QDBusConnection connection, QObject *parent)
    : QObject(parent), m_connection(std::move(connection))
{
    if (!m_connection.isConnected() || !serviceIsAvailable(m_connection))
        return;
    // Naming the service (not just the path) makes QtDBus follow its current owner and drop the
    // same signal sent by anyone else.
    m_watching = m_connection.connect(locale1Service, locale1Path, propertiesInterface,
                                      propertiesChanged, this,
                                      SLOT(onPropertiesChanged(QDBusMessage)));
}

Locale1ChangeNotifier::~Locale1ChangeNotifier()
{
    if (m_watching) {
        m_connection.disconnect(locale1Service, locale1Path, propertiesInterface,
                                propertiesChanged, this, SLOT(onPropertiesChanged(QDBusMessage)));
    }
}

void Locale1ChangeNotifier::setCallback(std::function<void()> callback)
{
    m_callback = std::move(callback);
}

void Locale1ChangeNotifier::onPropertiesChanged(const QDBusMessage &message)
{
    // Only the locale1 interface's own properties are about the locale.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty() || arguments.first().toString() != locale1Service)
        return;
    if (m_callback)
        m_callback();
}
