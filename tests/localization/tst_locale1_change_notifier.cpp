// The locale1 watcher against a real bus: the test session's bus stands in for the system bus,
// with this test owning the locale1 name.
#include "localization/locale1_change_notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtTest>

namespace {

const QString service = QStringLiteral("org.freedesktop.locale1");
const QString path = QStringLiteral("/org/freedesktop/locale1");

QDBusConnection connectNamed(const QString &name)
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

// locale1's Locale property, as localed exports it, for reads after an invalidation.
class Locale1Object : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.locale1")
    Q_PROPERTY(QStringList Locale READ locale)
public:
    QStringList locale() const { return value; }
    QStringList value{QStringLiteral("LANG=en_US.UTF-8")};
};

void emitPropertiesChanged(QDBusConnection &from, const QString &interface,
                           const QVariantMap &changed = {{QStringLiteral("Locale"),
                                                          QStringList{QStringLiteral("LANG=ja_JP.UTF-8")}}},
                           const QStringList &invalidated = {})
{
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << interface << changed << invalidated;
    QVERIFY(from.send(signal));
    // A round trip to the bus makes sure the signal has been routed before we go on.
    QVERIFY(from.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
}

} // namespace

class TestLocale1ChangeNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void reportsChangesFromTheOwnerOnly();
    void stopsAtDestruction();
    void keepsTheAnnouncedLocale();
    void silentWithoutBusOrService();

private:
    Locale1Object m_object;
    QDBusConnection m_owner{QString()};
    QDBusConnection m_stranger{QString()};
};

void TestLocale1ChangeNotifier::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("needs the test session's bus (run through scripts/test)");
    m_owner = connectNamed(QStringLiteral("locale1-owner"));
    m_stranger = connectNamed(QStringLiteral("locale1-stranger"));
    QVERIFY(m_owner.registerService(service));
    QVERIFY(m_owner.registerObject(path, &m_object, QDBusConnection::ExportAllProperties));
}

void TestLocale1ChangeNotifier::cleanupTestCase()
{
    m_owner.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("locale1-owner"));
    QDBusConnection::disconnectFromBus(QStringLiteral("locale1-stranger"));
}

void TestLocale1ChangeNotifier::reportsChangesFromTheOwnerOnly()
{
    Locale1ChangeNotifier notifier(connectNamed(QStringLiteral("locale1-watcher")));
    QVERIFY(notifier.isWatching());
    int calls = 0;
    notifier.setCallback([&calls] { ++calls; });

    emitPropertiesChanged(m_stranger, service);                          // not the owner
    emitPropertiesChanged(m_owner, QStringLiteral("org.example.Other")); // not locale's
    emitPropertiesChanged(m_owner, service);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    emitPropertiesChanged(m_owner, service);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 10000);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("locale1-watcher"));
}

void TestLocale1ChangeNotifier::stopsAtDestruction()
{
    // Two watchers on one connection: the one destroyed early must stop its subscription
    // while the other one proves the signals still arrive.
    QDBusConnection connection = connectNamed(QStringLiteral("locale1-shared"));
    int earlyCalls = 0;
    int laterCalls = 0;
    auto early = std::make_unique<Locale1ChangeNotifier>(connection);
    early->setCallback([&earlyCalls] { ++earlyCalls; });
    Locale1ChangeNotifier later(connection);
    later.setCallback([&laterCalls] { ++laterCalls; });

    emitPropertiesChanged(m_owner, service);
    QTRY_COMPARE_WITH_TIMEOUT(earlyCalls, 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(laterCalls, 1, 10000);
    early.reset();
    emitPropertiesChanged(m_owner, service);
    QTRY_COMPARE_WITH_TIMEOUT(laterCalls, 2, 10000);
    QCOMPARE(earlyCalls, 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("locale1-shared"));
}

void TestLocale1ChangeNotifier::keepsTheAnnouncedLocale()
{
    Locale1ChangeNotifier notifier(connectNamed(QStringLiteral("locale1-values")));
    QVERIFY(notifier.isWatching());
    QVERIFY(!notifier.announcedLocale());
    int calls = 0;
    notifier.setCallback([&calls] { ++calls; });

    // The value in the signal.
    emitPropertiesChanged(m_owner, service,
                          {{QStringLiteral("Locale"),
                            QStringList{QStringLiteral("LANG=zh_TW.UTF-8"), QStringLiteral("LC_TIME=C")}}});
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QCOMPARE(*notifier.announcedLocale(),
             (QStringList{QStringLiteral("LANG=zh_TW.UTF-8"), QStringLiteral("LC_TIME=C")}));

    // Another property changing says nothing about the locale.
    emitPropertiesChanged(m_owner, service,
                          {{QStringLiteral("X11Layout"), QStringLiteral("de")}});
    // Only invalidated: the notifier reads the new value back before it calls.
    m_object.value = QStringList{QStringLiteral("LANG=ja_JP.UTF-8")};
    emitPropertiesChanged(m_owner, service, {}, {QStringLiteral("Locale")});
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 10000);
    QCOMPARE(*notifier.announcedLocale(), QStringList{QStringLiteral("LANG=ja_JP.UTF-8")});
    QDBusConnection::disconnectFromBus(QStringLiteral("locale1-values"));
}

void TestLocale1ChangeNotifier::silentWithoutBusOrService()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QString missing = QStringLiteral("unix:path=%1/no-such-bus")
                                .arg(QDir::tempPath());
    {
        const Locale1ChangeNotifier notifier(
            QDBusConnection::connectToBus(missing, QStringLiteral("locale1-missing")));
        QVERIFY(!notifier.isWatching());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("locale1-missing"));

    // A bus without the service (nor an activatable one) is not watched either.
    QVERIFY(m_owner.unregisterService(service));
    {
        const Locale1ChangeNotifier notifier(connectNamed(QStringLiteral("locale1-empty")));
        QVERIFY(!notifier.isWatching());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("locale1-empty"));
    QVERIFY(m_owner.registerService(service));
}

QTEST_GUILESS_MAIN(TestLocale1ChangeNotifier)
#include "tst_locale1_change_notifier.moc"
