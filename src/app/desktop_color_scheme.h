#pragma once

#include "appearance/color_scheme.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;

// The desktop's light or dark preference. The XDG desktop portal's
// org.freedesktop.appearance color-scheme decides when it states one (1 dark, 2 light); with no
// portal, or "no preference" (0), the lightness of the application palette's window colour
// decides. The portal is asked asynchronously, so start-up never waits for it; until it answers
// the palette decides.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
public:
    // The portal's bus name is a parameter so that tests can stand one in under a name of their own.
    explicit DesktopColorScheme(QDBusConnection connection = QDBusConnection::sessionBus(),
                                const QString &portalService = defaultPortalService(),
                                QObject *parent = nullptr);

    static QString defaultPortalService();

    ColorScheme colorScheme() const { return m_colorScheme; }
    // Whether the portal's SettingChanged signal is subscribed (a connection was there and
    // QtDBus accepted the subscription).
    bool isListening() const { return m_listening; }

Q_SIGNALS:
    void colorSchemeChanged(ColorScheme scheme);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    // Takes the whole message: a slot naming QDBusVariant is refused by QtDBus (connect()
    // returns false) in a process where nothing has registered that type yet.
    void onSettingChanged(const QDBusMessage &message);

private:
    void applyPortalValue(const QVariant &value);
    void update();

    std::optional<uint> m_portalPreference;
    ColorScheme m_colorScheme = ColorScheme::light;
    bool m_listening = false;
};
