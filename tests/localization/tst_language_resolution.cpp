// Which display language the store picks from the option and the three system sources.
#include "fake_localization_sources.h"
#include "localization/app_localization.h"

#include <QtTest>

Q_DECLARE_METATYPE(AppLanguage)

namespace {

struct Store
{
    std::shared_ptr<FakeSystemLanguageState> system = std::make_shared<FakeSystemLanguageState>();
    std::unique_ptr<AppLocalization> localization;

    Store()
    {
        LocalizationSources sources;
        sources.systemLanguages = std::make_unique<FakeSystemLanguages>(system);
        localization = std::make_unique<AppLocalization>(std::move(sources));
    }
};

} // namespace

class TestLanguageResolution : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resolvesSystemLanguage_data();
    void resolvesSystemLanguage();
    void explicitOptionIgnoresSystem_data();
    void explicitOptionIgnoresSystem();
    void systemOptionReadsSourcesOnEveryLookup();
    void rawValuesAndNativeNames();
};

void TestLanguageResolution::resolvesSystemLanguage_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QStringList>("localizations");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<AppLanguage>("expected");

    using L = AppLanguage;
    const QStringList none;
    QTest::newRow("taiwan dash") << QStringList{"zh-TW"} << none << "" << L::chineseTraditional;
    QTest::newRow("taiwan underscore lower")
        << QStringList{"zh_tw"} << none << "" << L::chineseTraditional;
    QTest::newRow("hong kong upper") << QStringList{"ZH_HK"} << none << "" << L::chineseTraditional;
    QTest::newRow("macau") << QStringList{"zh-MO"} << none << "" << L::chineseTraditional;
    QTest::newRow("hant no region") << QStringList{"zh-Hant"} << none << "" << L::chineseTraditional;
    QTest::newRow("hant region") << QStringList{"zh-Hant-CN"} << none << ""
                                 << L::chineseTraditional;
    QTest::newRow("hans with taiwan") << QStringList{"zh-Hans-TW"} << none << ""
                                      << L::chineseSimplified;
    QTest::newRow("mainland") << QStringList{"zh_CN"} << none << "" << L::chineseSimplified;
    QTest::newRow("bare zh") << QStringList{"zh"} << none << "" << L::chineseSimplified;
    QTest::newRow("english before japanese")
        << QStringList{"en_GB", "ja"} << none << "" << L::english;
    QTest::newRow("french then japanese")
        << QStringList{"fr_FR", "ja_JP"} << none << "" << L::japanese;
    QTest::newRow("prefix only, no separator needed")
        << QStringList{"jam"} << none << "" << L::japanese;
    QTest::newRow("localizations after preferred")
        << QStringList{"de", "fr"} << QStringList{"zh-Hant"} << "" << L::chineseTraditional;
    QTest::newRow("preferred before localizations")
        << QStringList{"ja"} << QStringList{"en"} << "" << L::japanese;
    QTest::newRow("locale last") << QStringList{"de"} << QStringList{"fr"} << "zh_HK"
                                 << L::chineseTraditional;
    QTest::newRow("nothing recognised") << QStringList{"de", "C"} << QStringList{"fr"} << "POSIX"
                                        << L::english;
    QTest::newRow("all empty") << none << none << "" << L::english;
}

void TestLanguageResolution::resolvesSystemLanguage()
{
    QFETCH(QStringList, preferred);
    QFETCH(QStringList, localizations);
    QFETCH(QString, locale);
    QFETCH(AppLanguage, expected);

    Store store;
    *store.system = {preferred, localizations, locale, 0};
    QCOMPARE(store.localization->languageOption(), AppLanguageOption::system);
    QCOMPARE(store.localization->resolveSystemLanguage(), expected);
    QCOMPARE(store.localization->effectiveLanguage(), expected);
}

void TestLanguageResolution::explicitOptionIgnoresSystem_data()
{
    QTest::addColumn<AppLanguageOption>("option");
    QTest::addColumn<AppLanguage>("expected");
    QTest::newRow("english") << AppLanguageOption::english << AppLanguage::english;
    QTest::newRow("simplified") << AppLanguageOption::chineseSimplified
                                << AppLanguage::chineseSimplified;
    QTest::newRow("traditional") << AppLanguageOption::chineseTraditional
                                 << AppLanguage::chineseTraditional;
    QTest::newRow("japanese") << AppLanguageOption::japanese << AppLanguage::japanese;
}

void TestLanguageResolution::explicitOptionIgnoresSystem()
{
    QFETCH(AppLanguageOption, option);
    QFETCH(AppLanguage, expected);

    Store store;
    store.system->preferredLanguages = {"zh_HK"};
    store.localization->setLanguageOption(option);
    store.system->reads = 0;
    QCOMPARE(store.localization->effectiveLanguage(), expected);
    store.localization->text(L10nKey::quit);
    QCOMPARE(store.system->reads, 0);
}

void TestLanguageResolution::systemOptionReadsSourcesOnEveryLookup()
{
    Store store;
    store.system->preferredLanguages = {"ja"};
    QCOMPARE(store.localization->text(L10nKey::quit), QStringLiteral("終了"));
    QCOMPARE(store.localization->text(L10nKey::nowPlaying), QStringLiteral("再生中"));
    store.system->preferredLanguages = {"zh_TW"};
    QCOMPARE(store.localization->moodTitle(Mood::relaxation), QStringLiteral("放鬆"));
    QCOMPARE(store.system->reads, 3);
}

void TestLanguageResolution::rawValuesAndNativeNames()
{
    const QStringList optionNames{"system", "english", "chineseSimplified", "chineseTraditional",
                                  "japanese"};
    QCOMPARE(int(allLanguageOptions().size()), optionNames.size());
    for (int i = 0; i < optionNames.size(); ++i) {
        QCOMPARE(rawValue(allLanguageOptions()[i]), optionNames[i]);
        QCOMPARE(languageOptionFromRawValue(optionNames[i]), allLanguageOptions()[i]);
    }
    const QStringList languageIds{"en", "zh-Hans", "zh-Hant", "ja"};
    const QStringList nativeNames{"English", "简体中文", "繁體中文", "日本語"};
    Store store;
    for (int i = 0; i < languageIds.size(); ++i) {
        const AppLanguage language = allLanguages()[i];
        QCOMPARE(rawValue(language), languageIds[i]);
        QCOMPARE(languageFromRawValue(languageIds[i]), language);
        QCOMPARE(store.localization->nativeName(language), nativeNames[i]);
    }
    for (const char *other : {"Japanese", "ja", "", " english"})
        QVERIFY2(!languageOptionFromRawValue(QString::fromUtf8(other)), other);
    for (const char *other : {"EN", "zh-hans", "zh_Hant", "japanese"})
        QVERIFY2(!languageFromRawValue(QString::fromUtf8(other)), other);
}

QTEST_GUILESS_MAIN(TestLanguageResolution)
#include "tst_language_resolution.moc"
