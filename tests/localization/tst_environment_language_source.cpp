// The system language as read from the environment, and the localisations it asks for.
#include "localization/environment_language_source.h"
#include "localization/preferred_localizations.h"

#include <QtTest>

using Environment = QMap<QString, QString>;

class TestEnvironmentLanguageSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsInGettextOrder_data();
    void readsInGettextOrder();
    void ordersLocalizations_data();
    void ordersLocalizations();
    void readsProcessEnvironment();
    void followsAnnouncedLocale_data();
    void followsAnnouncedLocale();
};

void TestEnvironmentLanguageSource::followsAnnouncedLocale_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("localizations");

    QTest::newRow("LANG replaces the environment's")
        << Environment{{"LANG", "en_US.UTF-8"}} << QStringList{"LANG=ja_JP.UTF-8"} << "ja_JP"
        << QStringList{"ja"};
    QTest::newRow("LC_MESSAGES before LANG")
        << Environment{{"LANG", "en_US.UTF-8"}}
        << QStringList{"LANG=de_DE.UTF-8", "LC_MESSAGES=zh_TW.UTF-8", "LC_TIME=en_GB.UTF-8"}
        << "zh_TW" << QStringList{"zh-Hant"};
    QTest::newRow("also over LC_ALL of the environment")
        << Environment{{"LC_ALL", "en_US.UTF-8"}} << QStringList{"LANG=zh_CN.UTF-8"} << "zh_CN"
        << QStringList{"zh-Hans"};
    QTest::newRow("LANGUAGE of the environment still comes first")
        << Environment{{"LANGUAGE", "zh_TW"}, {"LANG", "en_US.UTF-8"}}
        << QStringList{"LANG=ja_JP.UTF-8"} << "ja_JP" << QStringList{"zh-Hant", "ja"};
    QTest::newRow("a locale without a language")
        << Environment{{"LANG", "ja_JP.UTF-8"}} << QStringList{"LC_TIME=de_DE.UTF-8"} << ""
        << QStringList{"en"};
}

void TestEnvironmentLanguageSource::followsAnnouncedLocale()
{
    QFETCH(Environment, environment);
    QFETCH(QStringList, announced);
    QFETCH(QString, locale);
    QFETCH(QStringList, localizations);
    EnvironmentLanguageSource source(
        [environment](const char *name) { return environment.value(QString::fromLatin1(name)); });
    source.followSystemLocale(announced);
    QCOMPARE(source.currentLocaleIdentifier(), locale);
    QCOMPARE(source.preferredLocalizations(), localizations);
}

void TestEnvironmentLanguageSource::readsInGettextOrder_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("localizations");

    QTest::newRow("nothing set") << Environment{} << QStringList{} << "" << QStringList{"en"};
    QTest::newRow("language list then lang")
        << Environment{{"LANGUAGE", "ja:zh_TW::fr"}, {"LANG", "de_DE.UTF-8"}}
        << QStringList{"ja", "zh_TW", "fr", "de_DE"} << "de_DE" << QStringList{"ja", "zh-Hant"};
    QTest::newRow("lc_all beats lc_messages and lang")
        << Environment{{"LC_ALL", "zh_CN.GB18030"}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "en_US"}}
        << QStringList{"zh_CN"} << "zh_CN" << QStringList{"zh-Hans"};
    QTest::newRow("empty lc_all is skipped")
        << Environment{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US"}}
        << QStringList{"ja_JP"} << "ja_JP" << QStringList{"ja"};
    QTest::newRow("C is not a language")
        << Environment{{"LANGUAGE", "ja"}, {"LANG", "C.UTF-8"}} << QStringList{"ja"} << "C"
        << QStringList{"ja"};
    QTest::newRow("POSIX in the list")
        << Environment{{"LANGUAGE", "POSIX:C:en_GB"}, {"LC_ALL", "POSIX"}}
        << QStringList{"en_GB"} << "POSIX" << QStringList{"en"};
    QTest::newRow("encoding and modifier stripped")
        << Environment{{"LANGUAGE", "zh_TW.UTF-8@x:sr_RS@latin"}, {"LANG", "zh_HK.Big5"}}
        << QStringList{"zh_TW", "sr_RS", "zh_HK"} << "zh_HK" << QStringList{"zh-Hant"};
    QTest::newRow("unknown languages give en")
        << Environment{{"LANGUAGE", "fr:de"}} << QStringList{"fr", "de"} << ""
        << QStringList{"en"};
}

void TestEnvironmentLanguageSource::readsInGettextOrder()
{
    QFETCH(Environment, environment);
    QFETCH(QStringList, languages);
    QFETCH(QString, locale);
    QFETCH(QStringList, localizations);

    const EnvironmentLanguageSource source(
        [&environment](const char *name) { return environment.value(QString::fromLatin1(name)); });
    QCOMPARE(source.preferredLanguages(), languages);
    QCOMPARE(source.currentLocaleIdentifier(), locale);
    QCOMPARE(source.preferredLocalizations(), localizations);
}

void TestEnvironmentLanguageSource::ordersLocalizations_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("order kept, repeats dropped")
        << QStringList{"ja_JP", "en_US", "ja", "zh_CN"} << QStringList{"ja", "en", "zh-Hans"};
    QTest::newRow("traditional by region or script")
        << QStringList{"zh_tw", "ZH-HK", "zh-MO", "zh-Hant"} << QStringList{"zh-Hant"};
    QTest::newRow("simplified for other zh") << QStringList{"zh", "zh_SG"} << QStringList{"zh-Hans"};
    QTest::newRow("explicit hans wins over region") << QStringList{"zh-Hans-TW"}
                                                    << QStringList{"zh-Hans"};
    QTest::newRow("whole language code only") << QStringList{"jam", "eng"} << QStringList{"en"};
    QTest::newRow("empty") << QStringList{} << QStringList{"en"};
}

void TestEnvironmentLanguageSource::ordersLocalizations()
{
    QFETCH(QStringList, languages);
    QFETCH(QStringList, expected);
    QCOMPARE(preferredLocalizations(languages), expected);
    for (const QString &localization : expected)
        QVERIFY(supportedLocalizations().contains(localization));
}

void TestEnvironmentLanguageSource::readsProcessEnvironment()
{
    qputenv("LANGUAGE", "zh_HK:ja");
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "ja_JP.UTF-8");
    const EnvironmentLanguageSource source;
    QCOMPARE(source.preferredLanguages(), (QStringList{"zh_HK", "ja", "ja_JP"}));
    QCOMPARE(source.currentLocaleIdentifier(), QStringLiteral("ja_JP"));
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
}

QTEST_GUILESS_MAIN(TestEnvironmentLanguageSource)
#include "tst_environment_language_source.moc"
