#include "app/desktop_color_scheme.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// An unanswered portal must not leave a pending call around for the default 25 seconds.
constexpr int portalTimeoutMs = 3000;

constexpr uint preferDark = 1;
constexpr uint preferLight = 2;

// Read wraps the value in one variant more than SettingChanged does; peel every layer.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

ColorScheme paletteScheme()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}
} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection connection, const QString &portalService,
                                       QObject *parent)
    : QObject(parent)
{
    update();
    if (qApp)
        qApp->installEventFilter(this);
    if (!connection.isConnected())
        return;

    m_listening = connection.connect(portalService, portalPath, settingsInterface,
                                     QStringLiteral("SettingChanged"), this,
                                     SLOT(onSettingChanged(QDBusMessage)));
    if (!m_listening)
        qWarning("Solvane: cannot follow the desktop's light/dark setting (%s)",
                 qPrintable(connection.lastError().message()));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       settingsInterface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(read, portalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or one without this setting: the palette keeps deciding.
        if (reply.isValid())
            applyPortalValue(reply.value().variant());
    });
}

QString DesktopColorScheme::defaultPortalService()
{
    return QStringLiteral("org.freedesktop.portal.Desktop");
}

bool DesktopColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void DesktopColorScheme::onSettingChanged(const QDBusMessage &message)
{
    // (namespace s, key s, value v)
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 3 || arguments.at(0).toString() != appearanceNamespace
        || arguments.at(1).toString() != colorSchemeKey)
        return;
    applyPortalValue(arguments.at(2));
}

void DesktopColorScheme::applyPortalValue(const QVariant &value)
{
    bool ok = false;
    const uint preference = unwrap(value).toUInt(&ok);
    m_portalPreference = ok ? std::optional<uint>(preference) : std::nullopt;
    update();
}

void DesktopColorScheme::update()
{
    ColorScheme scheme = paletteScheme();
    if (m_portalPreference == preferDark)
        scheme = ColorScheme::dark;
    else if (m_portalPreference == preferLight)
        scheme = ColorScheme::light;
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    Q_EMIT colorSchemeChanged(scheme);
}
