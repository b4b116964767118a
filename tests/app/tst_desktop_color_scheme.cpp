#include "app/desktop_color_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ColorScheme)

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A stand-in for the desktop portal's settings interface, on a connection of its own and under a
// bus name unique to this process, so parallel tests never meet it.
class StandInPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit StandInPortal(uint colorScheme)
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                     QStringLiteral("stand-in-portal"))),
          m_colorScheme(colorScheme)
    {
        m_connection.registerObject(portalPath, this, QDBusConnection::ExportAllSlots);
        m_connection.registerService(serviceName());
    }
    ~StandInPortal() override
    {
        m_connection.unregisterService(serviceName());
        m_connection.unregisterObject(portalPath);
        QDBusConnection::disconnectFromBus(m_connection.name());
    }

    static QString serviceName()
    {
        return QStringLiteral("org.solvane.test.Portal.p%1").arg(QCoreApplication::applicationPid());
    }

    void change(const QString &nameSpace, const QString &key, uint value)
    {
        if (nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            m_colorScheme = value;
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        m_connection.send(signal);
    }

    int reads = 0;

public Q_SLOTS:
    // The portal's Read answers with the value wrapped in one more variant.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        Q_UNUSED(nameSpace);
        Q_UNUSED(key);
        ++reads;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_colorScheme)));
    }

private:
    QDBusConnection m_connection;
    uint m_colorScheme;
};

void setWindowColour(const QColor &colour)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, colour);
    QApplication::setPalette(palette);
}

const QColor darkWindow(30, 30, 30);
const QColor lightWindow(240, 240, 240);
} // namespace

class TestDesktopColorScheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void portalDecidesOverPalette_data();
    void portalDecidesOverPalette();
    void followsSettingChanged();
    void withoutPortalFollowsPalette();
};

void TestDesktopColorScheme::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (scripts/test)");
}

void TestDesktopColorScheme::init()
{
    setWindowColour(lightWindow);
}

void TestDesktopColorScheme::portalDecidesOverPalette_data()
{
    QTest::addColumn<uint>("portalValue");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<ColorScheme>("expected");

    QTest::newRow("prefers dark, light palette") << 1u << lightWindow << ColorScheme::dark;
    QTest::newRow("prefers light, dark palette") << 2u << darkWindow << ColorScheme::light;
    QTest::newRow("no preference, dark palette") << 0u << darkWindow << ColorScheme::dark;
    QTest::newRow("no preference, light palette") << 0u << lightWindow << ColorScheme::light;
    QTest::newRow("unknown value, dark palette") << 7u << darkWindow << ColorScheme::dark;
}

void TestDesktopColorScheme::portalDecidesOverPalette()
{
    QFETCH(uint, portalValue);
    QFETCH(QColor, window);
    QFETCH(ColorScheme, expected);

    StandInPortal portal(portalValue);
    setWindowColour(window);
    DesktopColorScheme scheme(QDBusConnection::sessionBus(), StandInPortal::serviceName());
    QTRY_COMPARE_WITH_TIMEOUT(portal.reads, 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(scheme.colorScheme(), expected, 10000);
}

void TestDesktopColorScheme::followsSettingChanged()
{
    StandInPortal portal(2);
    DesktopColorScheme scheme(QDBusConnection::sessionBus(), StandInPortal::serviceName());
    QTRY_COMPARE_WITH_TIMEOUT(portal.reads, 1, 10000);
    QVERIFY(scheme.isListening());
    QSignalSpy changes(&scheme, &DesktopColorScheme::colorSchemeChanged);

    // Another key of the same namespace, and another namespace, change nothing.
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    QVERIFY(changes.wait(10000));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().value<ColorScheme>(), ColorScheme::dark);
    QCOMPARE(scheme.colorScheme(), ColorScheme::dark);

    // Back to "no preference": the (light) palette decides again.
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(scheme.colorScheme(), ColorScheme::light, 10000);
}

void TestDesktopColorScheme::withoutPortalFollowsPalette()
{
    DesktopColorScheme scheme(QDBusConnection::sessionBus(),
                              QStringLiteral("org.solvane.test.NoPortal.p%1")
                                  .arg(QCoreApplication::applicationPid()));
    QCOMPARE(scheme.colorScheme(), ColorScheme::light);
    QSignalSpy changes(&scheme, &DesktopColorScheme::colorSchemeChanged);
    setWindowColour(darkWindow);
    QTRY_COMPARE_WITH_TIMEOUT(scheme.colorScheme(), ColorScheme::dark, 10000);
    QCOMPARE(changes.size(), 1);
}

QTEST_MAIN(TestDesktopColorScheme)
#include "tst_desktop_color_scheme.moc"
