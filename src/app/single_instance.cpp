#include "app/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

SingleInstance::SingleInstance(QDBusConnection connection, QObject *parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

SingleInstance::~SingleInstance()
{
    if (!m_ownsName)
        return;
    m_connection.unregisterObject(objectPath());
    m_connection.unregisterService(serviceName());
}

QString SingleInstance::serviceName()
{
    return QStringLiteral("org.solvane.Solvane");
}

QString SingleInstance::objectPath()
{
    return QStringLiteral("/org/solvane/Solvane");
}

SingleInstance::Outcome SingleInstance::claim(int answerTimeoutMs)
{
    if (!m_connection.isConnected())
        return Outcome::primary;

    // The object goes up before the name, so whoever sees the name can call it at once.
    m_connection.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots);
    if (m_connection.registerService(serviceName())) {
        m_ownsName = true;
        return Outcome::primary;
    }
    m_connection.unregisterObject(objectPath());

    const QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName(), objectPath(), serviceName(), QStringLiteral("ShowPanel"));
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, answerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? Outcome::handedOver : Outcome::noAnswer;
}

void SingleInstance::ShowPanel()
{
    Q_EMIT showPanelRequested();
}
