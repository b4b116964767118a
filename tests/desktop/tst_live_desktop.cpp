// The real application on a desktop of this test's own (private bus and X server): the desktop
// portal's light/dark setting, the settings window's keys and corners, what a screen reader
// reads over AT-SPI, and a change of the system locale announced by locale1. Each case starts
// a fresh process, so nothing registers a D-Bus type before the application does.

#include "desktop_probes.h"
#include "private_desktop.h"
#include "status_notifier_watcher.h"

#include "appearance/app_palette.h"
#include "localization/string_tables.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {
constexpr int longWaitMs = 20000;
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString locale1Service = QStringLiteral("org.freedesktop.locale1");
const QString locale1Path = QStringLiteral("/org/freedesktop/locale1");

PrivateDesktop *desktop = nullptr;

QString text(AppLanguage language, L10nKey key)
{
    static const StringTables tables = StringTables::builtIn();
    return tables.translations.value(language).value(key);
}

// The desktop portal's settings interface, under the portal's own name and path.
class Portal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit Portal(uint colorScheme) : m_colorScheme(colorScheme)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_registered = bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots)
            && bus.registerService(portalService);
    }
    ~Portal() override
    {
        QDBusConnection::sessionBus().unregisterService(portalService);
        QDBusConnection::sessionBus().unregisterObject(portalPath);
    }
    bool isRegistered() const { return m_registered; }

    void setColorScheme(uint value)
    {
        m_colorScheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(
            portalPath, QStringLiteral("org.freedesktop.portal.Settings"),
            QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public Q_SLOTS:
    // Read wraps the value in one variant more than ReadOne (and the signal) do.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        return QDBusVariant(QVariant::fromValue(ReadOne(nameSpace, key)));
    }
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key)
    {
        if (nameSpace == QLatin1String("org.freedesktop.appearance")
            && key == QLatin1String("color-scheme"))
            return QDBusVariant(m_colorScheme);
        return QDBusVariant(0u);
    }

private:
    uint m_colorScheme;
    bool m_registered = false;
};

// localed's Locale property, on the bus that the application takes for its system bus.
class Locale1 : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.locale1")
    Q_PROPERTY(QStringList Locale READ locale)
public:
    explicit Locale1(QStringList locale) : m_locale(std::move(locale))
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_registered = bus.registerObject(locale1Path, this, QDBusConnection::ExportAllProperties)
            && bus.registerService(locale1Service);
    }
    ~Locale1() override
    {
        QDBusConnection::sessionBus().unregisterService(locale1Service);
        QDBusConnection::sessionBus().unregisterObject(locale1Path);
    }
    bool isRegistered() const { return m_registered; }
    QStringList locale() const { return m_locale; }

    // What localed sends when the locale is set: the value, or only that it changed.
    void announce(const QStringList &locale, bool withValue)
    {
        m_locale = locale;
        QDBusMessage signal = QDBusMessage::createSignal(
            locale1Path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << locale1Service
               << (withValue ? QVariantMap{{QStringLiteral("Locale"), locale}} : QVariantMap{})
               << (withValue ? QStringList{} : QStringList{QStringLiteral("Locale")});
        QDBusConnection::sessionBus().send(signal);
    }

private:
    QStringList m_locale;
    bool m_registered = false;
};

bool isDark(const QColor &color)
{
    return color.lightnessF() < 0.3;
}

bool isLight(const QColor &color)
{
    return color.lightnessF() > 0.7;
}

} // namespace

class TestLiveDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void appearanceFollowsThePortal_data();
    void appearanceFollowsThePortal();
    void settingsClosesOnKeys();
    void screenReaderAndSystemLocale_data();
    void screenReaderAndSystemLocale();

private:
    void startSolvane(const QMap<QString, QString> &environment = {});
    QString xdotool(const QStringList &arguments);
    QString visibleWindow(const QString &name);
    QRect geometry(const QString &window);
    QImage screen();
    QMap<QString, int> menuLabels();
    void clickMenu(const QString &label);
    void openPanel();
    QString openSettings(const QString &title);
    QString accessibleTree();
    void saveForReview(const QImage &image, const QRect &area, const QString &name);

    std::unique_ptr<StatusNotifierWatcher> m_watcher;
    std::unique_ptr<QProcess> m_app;
    std::unique_ptr<QProcess> m_accessibilityBus;
    std::unique_ptr<QTemporaryDir> m_config;
    QString m_menuPath;
};

void TestLiveDesktop::initTestCase()
{
    QVERIFY(desktop);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on its own Xvfb");
}

void TestLiveDesktop::cleanup()
{
    if (m_app && m_app->state() != QProcess::NotRunning) {
        m_app->kill();
        m_app->waitForFinished(longWaitMs);
    }
    m_app.reset();
    if (m_accessibilityBus && m_accessibilityBus->state() != QProcess::NotRunning) {
        m_accessibilityBus->terminate();
        if (!m_accessibilityBus->waitForFinished(5000))
            m_accessibilityBus->kill();
    }
    m_accessibilityBus.reset();
    m_watcher.reset();
    m_config.reset();
}

void TestLiveDesktop::startSolvane(const QMap<QString, QString> &environment)
{
    m_watcher = std::make_unique<StatusNotifierWatcher>();
    QVERIFY(m_watcher->isRegistered());
    m_config = std::make_unique<QTemporaryDir>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The option stays `system`: a configuration folder of the run's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(env);
    m_app->setProcessChannelMode(QProcess::ForwardedChannels);
    // SOLVANE_TEST_BINARY runs another build under the same checks (to see an old one fail).
    m_app->start(qEnvironmentVariable("SOLVANE_TEST_BINARY", QStringLiteral(SOLVANE_BINARY)), {});
    QVERIFY(m_app->waitForStarted(longWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->itemService().isEmpty(), longWaitMs);
}

QString TestLiveDesktop::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(longWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString TestLiveDesktop::visibleWindow(const QString &name)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + name + QLatin1Char('$')})
        .section(QLatin1Char('\n'), 0, 0);
}

QRect TestLiveDesktop::geometry(const QString &window)
{
    return parseWindowGeometry(xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
}

QImage TestLiveDesktop::screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QMap<QString, int> TestLiveDesktop::menuLabels()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        m_watcher->itemService(), m_watcher->itemPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menu = QDBusConnection::sessionBus().call(get, QDBus::Block, longWaitMs);
    const QString path =
        menu.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return {};
    QDBusMessage layout = QDBusMessage::createMethodCall(m_watcher->itemService(), path,
                                                         QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(layout, QDBus::Block, longWaitMs);
    MenuEntry root;
    reply.arguments().value(1).value<QDBusArgument>() >> root;
    const QMap<QString, int> ids = menuIdsByLabel(root);
    m_menuPath = path;
    return ids;
}

void TestLiveDesktop::clickMenu(const QString &label)
{
    const QMap<QString, int> ids = menuLabels();
    QVERIFY2(ids.contains(label), qPrintable(ids.keys().join(u',')));
    QDBusMessage click = QDBusMessage::createMethodCall(m_watcher->itemService(), m_menuPath,
                                                        QStringLiteral("com.canonical.dbusmenu"),
                                                        QStringLiteral("Event"));
    click << ids.value(label) << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
          << 0u;
    QDBusConnection::sessionBus().call(click, QDBus::Block, longWaitMs);
}

void TestLiveDesktop::openPanel()
{
    // The popup opens at the cursor: put it where it covers nothing else.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1100"),
             QStringLiteral("700")});
    QDBusMessage call = QDBusMessage::createMethodCall(m_watcher->itemService(), m_watcher->itemPath(),
                                                       QStringLiteral("org.kde.StatusNotifierItem"),
                                                       QStringLiteral("Activate"));
    call << 0 << 0;
    QCOMPARE(QDBusConnection::sessionBus().call(call, QDBus::Block, longWaitMs).type(),
             QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindow(QStringLiteral("Solvane")).isEmpty(), longWaitMs);
}

QString TestLiveDesktop::openSettings(const QString &title)
{
    clickMenu(title);
    QString window;
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!(window = visibleWindow(title)).isEmpty(), longWaitMs); }();
    return window;
}

QString TestLiveDesktop::accessibleTree()
{
    QProcess dump;
    dump.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SOLVANE_ATSPI_DUMP),
                                                   QStringLiteral("solvane")});
    dump.waitForFinished(longWaitMs);
    return QString::fromUtf8(dump.readAllStandardOutput());
}

void TestLiveDesktop::saveForReview(const QImage &image, const QRect &area, const QString &name)
{
    // Set SOLVANE_REVIEW_DIR to keep the pixels this test looked at.
    const QString folder = qEnvironmentVariable("SOLVANE_REVIEW_DIR");
    if (!folder.isEmpty())
        image.copy(area).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void TestLiveDesktop::appearanceFollowsThePortal_data()
{
    // The portal's values: 1 prefers dark, 2 light. Read at start, then changed three times.
    QTest::addColumn<uint>("initial");
    QTest::newRow("starts light") << 2u;
    QTest::newRow("starts dark") << 1u;
}

void TestLiveDesktop::appearanceFollowsThePortal()
{
    QFETCH(uint, initial);
    Portal portal(initial);
    QVERIFY(portal.isRegistered());
    startSolvane();
    if (QTest::currentTestFailed())
        return;
    const QString settings = openSettings(text(AppLanguage::english, L10nKey::settingsTitle));
    if (QTest::currentTestFailed())
        return;
    openPanel();
    if (QTest::currentTestFailed())
        return;
    const QRect settingsArea = geometry(settings);
    const QRect panelArea = geometry(visibleWindow(QStringLiteral("Solvane")));
    QVERIFY(!settingsArea.intersects(panelArea));
    // Inside the panel's padding and the settings window's, away from any text.
    const QPoint panelPoint(panelArea.left() + 8, panelArea.center().y());
    const QPoint settingsPoint(settingsArea.left() + 8, settingsArea.center().y());
    const QList<QPoint> settingsCorners{settingsArea.topLeft(), settingsArea.topRight(),
                                        settingsArea.bottomLeft(), settingsArea.bottomRight()};

    const auto startsAs = initial == 1 ? isDark : isLight;
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = screen(), startsAs(shot.pixelColor(panelPoint))
                              && startsAs(shot.pixelColor(settingsPoint))),
                             longWaitMs);
    saveForReview(shot, QRect(settingsArea.topLeft(), QSize(48, 48)),
                  initial == 1 ? QStringLiteral("settings-corner-dark")
                               : QStringLiteral("settings-corner-light"));

    const uint other = initial == 1 ? 2u : 1u;
    for (const uint scheme : {other, initial, other}) {
        const bool dark = scheme == 1;
        const QColor canvas = AppPalette(dark ? ColorScheme::dark : ColorScheme::light).canvas.toRgb();
        portal.setColorScheme(scheme);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto matches = dark ? isDark : isLight;
        QTRY_VERIFY2_WITH_TIMEOUT((shot = screen(), matches(shot.pixelColor(panelPoint))
                                                        && matches(shot.pixelColor(settingsPoint))),
                                  dark ? "both windows turn dark" : "both windows turn light", longWaitMs);
        // How soon is printed, not judged: speed on a busy machine is the benchmarks' business.
        qInfo("portal %u: both windows flipped after %lld ms", scheme, elapsed.elapsed());
        // The settings window is its canvas to the very corner, in either scheme.
        QTRY_VERIFY_WITH_TIMEOUT(screen().pixelColor(settingsCorners.first()) == canvas, 5000);
        shot = screen();
        for (const QPoint &corner : settingsCorners)
            QCOMPARE(shot.pixelColor(corner), canvas);
    }
}

void TestLiveDesktop::settingsClosesOnKeys()
{
    startSolvane();
    if (QTest::currentTestFailed())
        return;
    const QString title = text(AppLanguage::english, L10nKey::settingsTitle);
    for (const QString &keys : {QStringLiteral("Escape"), QStringLiteral("ctrl+w")}) {
        const QString window = openSettings(title);
        if (QTest::currentTestFailed())
            return;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, keys});
        QTRY_VERIFY2_WITH_TIMEOUT(visibleWindow(title).isEmpty(), qPrintable(keys), longWaitMs);
    }
    // Another key leaves it open.
    const QString window = openSettings(title);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("w")});
    QTest::qWait(300);
    QVERIFY(!visibleWindow(title).isEmpty());
}

void TestLiveDesktop::screenReaderAndSystemLocale_data()
{
    QTest::addColumn<bool>("withValue");
    QTest::newRow("PropertiesChanged with the value") << true;
    QTest::newRow("Locale only invalidated") << false;
}

void TestLiveDesktop::screenReaderAndSystemLocale()
{
    QFETCH(bool, withValue);
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        QSKIP("needs at-spi2-core (scripts/lib/packages.txt)");

    // The accessibility bus of this desktop, switched on as a screen reader's setting does.
    m_accessibilityBus = std::make_unique<QProcess>();
    m_accessibilityBus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_accessibilityBus->start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                              {QStringLiteral("--launch-immediately")});
    QVERIFY(m_accessibilityBus->waitForStarted(longWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("org.a11y.Bus")),
                             longWaitMs);
    QDBusMessage enable = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    QCOMPARE(QDBusConnection::sessionBus().call(enable, QDBus::Block, longWaitMs).type(),
             QDBusMessage::ReplyMessage);

    Locale1 locale1({QStringLiteral("LANG=en_US.UTF-8")});
    QVERIFY(locale1.isRegistered());
    startSolvane({{QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")}});
    if (QTest::currentTestFailed())
        return;
    openSettings(text(AppLanguage::english, L10nKey::settingsTitle));
    if (QTest::currentTestFailed())
        return;
    openPanel();
    if (QTest::currentTestFailed())
        return;

    // What a screen reader finds: the panel under the application, its painted texts and
    // its buttons named in the language in force.
    const auto expectTree = [this](AppLanguage language, const QStringList &transport,
                                   const QString &progress, QString *found) {
        QStringList expected{
            QStringLiteral("heading \"%1\"").arg(text(language, L10nKey::nowPlaying)),
            QStringLiteral("progress bar \"%1\" value=0 [0..100]").arg(progress),
            QStringLiteral("label \"%1\"").arg(text(language, L10nKey::selectMode)),
            QStringLiteral("push button \"%1\"").arg(text(language, L10nKey::quit)),
            // The settings window, titled and labelled in the same language.
            QStringLiteral("frame \"%1\"").arg(text(language, L10nKey::settingsTitle)),
            QStringLiteral("frame \"Solvane\""),
            QStringLiteral("separator \"\""),
            QStringLiteral("label \"%1\"").arg(text(language, L10nKey::languageTitle)),
        };
        for (const QString &name : transport)
            expected << QStringLiteral("push button \"%1\"").arg(name);
        QString &tree = *found;
        const auto missing = [&] {
            tree = accessibleTree();
            QStringList absent;
            for (const QString &line : expected) {
                if (!tree.contains(line))
                    absent << line;
            }
            return absent;
        };
        QStringList absent;
        QTRY_VERIFY2_WITH_TIMEOUT((absent = missing()).isEmpty(),
                                  qPrintable(absent.join(u'\n') + QStringLiteral("\nin:\n") + tree),
                                  longWaitMs);
    };
    QString english;
    expectTree(AppLanguage::english, {"Previous", "Play", "Next"}, "Playback progress", &english);
    if (QTest::currentTestFailed())
        return;

    // One announcement of a new system locale relabels the panel, the menu and the settings
    // window.
    locale1.announce({QStringLiteral("LANG=ja_JP.UTF-8")}, withValue);
    QString japanese;
    expectTree(AppLanguage::japanese, {"前のトラック", "再生", "次のトラック"}, "再生位置", &japanese);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(menuLabels().contains(text(AppLanguage::japanese, L10nKey::quit)),
                             longWaitMs);
    QVERIFY(menuLabels().contains(text(AppLanguage::japanese, L10nKey::settingsTitle)));

    const QString folder = qEnvironmentVariable("SOLVANE_REVIEW_DIR");
    if (!folder.isEmpty() && withValue) {
        QFile file(QDir(folder).filePath(QStringLiteral("accessible-tree.txt")));
        if (file.open(QIODevice::WriteOnly))
            file.write((QStringLiteral("LANG=en_US.UTF-8:\n") + english
                        + QStringLiteral("\nafter locale1 announced LANG=ja_JP.UTF-8:\n") + japanese)
                           .toUtf8());
    }
}

int main(int argc, char *argv[])
{
    PrivateDesktop own;
    const QString error = own.start();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "no private desktop: %s\n", qPrintable(error));
        return 1;
    }
    desktop = &own;
    int result = 0;
    {
        QApplication app(argc, argv);
        TestLiveDesktop test;
        result = QTest::qExec(&test, argc, argv);
    }
    own.stop();
    return result;
}

#include "tst_live_desktop.moc"
