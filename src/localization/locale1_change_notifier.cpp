#include "localization/locale1_change_notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

#include <utility>

namespace {

const QString locale1Service = QStringLiteral("org.freedesktop.locale1");
const QString locale1Path = QStringLiteral("/org/freedesktop/locale1");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString propertiesChanged = QStringLiteral("PropertiesChanged");
const QString localeProperty = QStringLiteral("Locale");
// localed answers at once; a hung one must not leave the call pending for long.
constexpr int readTimeoutMs = 5000;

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
    // (interface s, changed a{sv}, invalidated as); only the locale1 interface's Locale matters.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 3 || arguments.first().toString() != locale1Service)
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    const auto value = changed.constFind(localeProperty);
    if (value != changed.cend()) {
        announce(qdbus_cast<QStringList>(*value));
        return;
    }
    if (qdbus_cast<QStringList>(arguments.at(2)).contains(localeProperty))
        readLocale();
}

void Locale1ChangeNotifier::readLocale()
{
    QDBusMessage get = QDBusMessage::createMethodCall(locale1Service, locale1Path,
                                                      propertiesInterface, QStringLiteral("Get"));
    get << locale1Service << localeProperty;
    auto *watcher =
        new QDBusPendingCallWatcher(m_connection.asyncCall(get, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // Without an answer nothing is known about the new locale: keep what was announced.
        if (reply.isValid())
            announce(qdbus_cast<QStringList>(reply.value().variant()));
    });
}

void Locale1ChangeNotifier::announce(const QStringList &locale)
{
    m_announced = locale;
    if (m_callback)
        m_callback();
}
