#include "appearance/app_palette.h"
#include "localization/app_localization.h"
#include "settings/settings_view.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(ColorScheme)

namespace {

// A system whose language the test sets, and its locale-change notification.
struct FakeSystem
{
    QStringList languages;
    std::function<void()> localeChanged;
};

class FakeSystemLanguages : public SystemLanguageProviding
{
public:
    explicit FakeSystemLanguages(std::shared_ptr<FakeSystem> system) : m_system(std::move(system)) {}
    QStringList preferredLanguages() const override { return m_system->languages; }
    QStringList preferredLocalizations() const override { return {}; }
    QString currentLocaleIdentifier() const override { return {}; }

private:
    std::shared_ptr<FakeSystem> m_system;
};

class FakeLocaleChanges : public LocaleChangeNotifying
{
public:
    explicit FakeLocaleChanges(std::shared_ptr<FakeSystem> system) : m_system(std::move(system)) {}
    void setCallback(std::function<void()> callback) override { m_system->localeChanged = callback; }

private:
    std::shared_ptr<FakeSystem> m_system;
};

QImage renderAtRatio(QWidget *widget)
{
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestSettingsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void contentAndFrame();
    void followsLanguage();
    void followsSystemLanguage_data();
    void followsSystemLanguage();
    void systemLocaleChangeWhileOpen();
    void colors_data();
    void colors();
    void closeKeys_data();
    void closeKeys();

private:
    std::unique_ptr<AppLocalization> m_localization;
    std::unique_ptr<SettingsView> m_view;
};

void TestSettingsView::init()
{
    m_localization = std::make_unique<AppLocalization>(LocalizationSources{});
    m_localization->setLanguageOption(AppLanguageOption::english);
    m_view = std::make_unique<SettingsView>(m_localization.get());
    QCoreApplication::processEvents();
}

void TestSettingsView::cleanup()
{
    m_view.reset();
    m_localization.reset();
}

void TestSettingsView::contentAndFrame()
{
    SettingsView &view = *m_view;
    QCOMPARE(view.width(), 340);
    QCOMPARE(view.titleLabel()->text(), "Solvane");
    QCOMPARE(view.descriptionLabel()->text(), m_localization->text(L10nKey::menuBarSubtitle));
    QCOMPARE(view.languageTitleLabel()->text(), "Language");
    QCOMPARE(view.languageNameLabel()->text(), "English");

    QCOMPARE(view.titleLabel()->font().pixelSize(), 24);
    QCOMPARE(view.titleLabel()->font().weight(), QFont::DemiBold);
    QCOMPARE(view.descriptionLabel()->font().pixelSize(), 14);
    QCOMPARE(view.descriptionLabel()->font().weight(), QFont::Medium);
    QCOMPARE(view.languageTitleLabel()->font().pixelSize(), 13);
    QCOMPARE(view.languageTitleLabel()->font().weight(), QFont::DemiBold);
    QCOMPARE(view.languageNameLabel()->font().pixelSize(), 12);
    QCOMPARE(view.languageNameLabel()->font().weight(), QFont::Medium);
    QVERIFY(view.descriptionLabel()->wordWrap());

    // Top to bottom inside a 20-point padding, texts within the 300-point content width.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<QLabel *> labels{view.titleLabel(), view.descriptionLabel(),
                                 view.languageTitleLabel(), view.languageNameLabel()};
    QCOMPARE(labels.first()->y(), 20);
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i]->x(), 20);
        QVERIFY(labels[i]->geometry().right() < 320);
        if (i > 0)
            QVERIFY(labels[i]->y() > labels[i - 1]->geometry().bottom());
    }
    QCOMPARE(view.languageTitleLabel()->geometry().bottom() + 1 + 4, view.languageNameLabel()->y());
    QCOMPARE(view.languageNameLabel()->geometry().bottom() + 1 + 20, view.height());
}

void TestSettingsView::followsLanguage()
{
    const int englishHeight = m_view->height();
    m_localization->setLanguageOption(AppLanguageOption::japanese);
    QTRY_COMPARE(m_view->languageNameLabel()->text(), QStringLiteral("日本語"));
    QCOMPARE(m_view->languageTitleLabel()->text(), m_localization->text(L10nKey::languageTitle));
    QCOMPARE(m_view->descriptionLabel()->text(), m_localization->text(L10nKey::menuBarSubtitle));
    QCOMPARE(m_view->titleLabel()->text(), "Solvane");
    QCOMPARE(m_view->width(), 340);
    QVERIFY(m_view->height() > 0);

    m_localization->setLanguageOption(AppLanguageOption::chineseTraditional);
    QTRY_COMPARE(m_view->languageNameLabel()->text(), QStringLiteral("繁體中文"));

    m_localization->setLanguageOption(AppLanguageOption::english);
    QTRY_COMPARE(m_view->languageNameLabel()->text(), QStringLiteral("English"));
    QCOMPARE(m_view->height(), englishHeight);
}

void TestSettingsView::followsSystemLanguage_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("Traditional Chinese, Taiwan") << QStringList{"zh_TW"} << QStringLiteral("語言")
                                                 << QStringLiteral("繁體中文");
    QTest::newRow("no table for French") << QStringList{"fr_FR"} << QStringLiteral("Language")
                                         << QStringLiteral("English");
}

void TestSettingsView::followsSystemLanguage()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, title);
    QFETCH(QString, name);
    auto system = std::make_shared<FakeSystem>();
    system->languages = languages;
    LocalizationSources sources;
    sources.systemLanguages = std::make_unique<FakeSystemLanguages>(system);
    AppLocalization localization(std::move(sources));
    SettingsView view(&localization);
    QCOMPARE(view.languageTitleLabel()->text(), title);
    QCOMPARE(view.languageNameLabel()->text(), name);
    QCOMPARE(view.descriptionLabel()->text(), localization.text(L10nKey::menuBarSubtitle));
}

void TestSettingsView::systemLocaleChangeWhileOpen()
{
    auto system = std::make_shared<FakeSystem>();
    system->languages = {"en_US"};
    LocalizationSources sources;
    sources.systemLanguages = std::make_unique<FakeSystemLanguages>(system);
    sources.localeChanges = std::make_unique<FakeLocaleChanges>(system);
    AppLocalization localization(std::move(sources));
    SettingsView view(&localization);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.languageNameLabel()->text(), "English");
    const QString englishDescription = view.descriptionLabel()->text();

    system->languages = {"ja_JP"};
    QVERIFY(system->localeChanged);
    system->localeChanged();
    QTRY_COMPARE(view.languageNameLabel()->text(), QStringLiteral("日本語"));
    QCOMPARE(view.languageTitleLabel()->text(), QStringLiteral("言語"));
    QVERIFY(view.descriptionLabel()->text() != englishDescription);
    QCOMPARE(view.titleLabel()->text(), "Solvane");
}

void TestSettingsView::colors_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

void TestSettingsView::colors()
{
    QFETCH(ColorScheme, scheme);
    const AppPalette palette(scheme);
    m_view->setColorScheme(scheme);
    const QImage image = renderAtRatio(m_view.get());
    // The canvas reaches every edge and corner: no window grey shows anywhere.
    QCOMPARE(image.pixelColor(20, image.height() / 2), palette.canvas.toRgb());
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(image.pixelColor(corner), palette.canvas.toRgb());
    QCOMPARE(m_view->palette().color(QPalette::Window), palette.canvas);
    QCOMPARE(m_view->titleLabel()->palette().color(QPalette::WindowText), palette.primaryText);
    QCOMPARE(m_view->descriptionLabel()->palette().color(QPalette::WindowText), palette.secondaryText);
    QCOMPARE(m_view->languageNameLabel()->palette().color(QPalette::WindowText), palette.secondaryText);
    // The language title is in the ordinary text colour of the scheme, not a palette colour.
    const QColor languageTitle = m_view->languageTitleLabel()->palette().color(QPalette::WindowText);
    QVERIFY(languageTitle != palette.primaryText);
    QCOMPARE(languageTitle.lightness() > 128, scheme == ColorScheme::dark);
}

void TestSettingsView::closeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << true;
    QTest::newRow("W alone") << int(Qt::Key_W) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+Shift+W") << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << false;
}

void TestSettingsView::closeKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTest::keyClick(m_view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_view->isVisible(), !closes);
}

QTEST_MAIN(TestSettingsView)
#include "tst_settings_view.moc"
