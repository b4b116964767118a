// The shipped texts in all four languages and the fallbacks of the two lookups.
#include "localization/app_localization.h"

#include <QtTest>

Q_DECLARE_METATYPE(AppLanguageOption)
Q_DECLARE_METATYPE(L10nKey)
Q_DECLARE_METATYPE(Mood)

namespace {

std::unique_ptr<AppLocalization> makeStore(AppLanguageOption option,
                                           StringTables tables = StringTables::builtIn())
{
    auto store = std::make_unique<AppLocalization>(LocalizationSources{}, std::move(tables));
    store->setLanguageOption(option);
    return store;
}

const std::array<AppLanguageOption, 4> explicitOptions{
    AppLanguageOption::english, AppLanguageOption::chineseSimplified,
    AppLanguageOption::chineseTraditional, AppLanguageOption::japanese};

} // namespace

class TestStringTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void interfaceTexts_data();
    void interfaceTexts();
    void moodTexts_data();
    void moodTexts();
    void everyLanguageHasEveryEntry();
    void textFallsBackToEnglishThenEmpty();
    void moodTitleFallsBackToEnglishThenBuiltInWord_data();
    void moodTitleFallsBackToEnglishThenBuiltInWord();
};

void TestStringTables::interfaceTexts_data()
{
    QTest::addColumn<L10nKey>("key");
    QTest::addColumn<QStringList>("texts"); // English, Simplified, Traditional, Japanese

    using K = L10nKey;
    QTest::newRow("heroTitle") << K::heroTitle
        << QStringList{"Every piece is curated for work companion", "每一段声音都为工作陪伴而精心挑选",
                       "每一段聲音都為工作陪伴而精心挑選",
                       "すべての音は、仕事に寄り添うために選び抜かれています"};
    QTest::newRow("heroSubtitle") << K::heroSubtitle
        << QStringList{"Choose a mode. Stay there. Let the environment do the rest.",
                       "选择一种状态，停留其中，让环境自然接管。",
                       "選擇一種狀態，停留其中，讓環境自然接管。",
                       "モードを選び、そのまま留まり、空気に任せてください。"};
    QTest::newRow("modesHeading") << K::modesHeading
                                  << QStringList{"MODES", "模式", "模式", "モード"};
    QTest::newRow("playing") << K::playing << QStringList{"Playing", "播放中", "播放中", "再生中"};
    QTest::newRow("ready") << K::ready << QStringList{"Ready", "就绪", "就緒", "準備完了"};
    QTest::newRow("settingsTitle") << K::settingsTitle
                                   << QStringList{"Settings", "设置", "設定", "設定"};
    QTest::newRow("languageTitle") << K::languageTitle
                                   << QStringList{"Language", "语言", "語言", "言語"};
    QTest::newRow("languageDescription") << K::languageDescription
        << QStringList{"Choose how Solvane displays text.", "选择 Solvane 的界面语言。",
                       "選擇 Solvane 的介面語言。", "Solvane の表示言語を選択します。"};
    QTest::newRow("followSystem") << K::followSystem
        << QStringList{"Follow System", "跟随系统", "跟隨系統", "システムに従う"};
    QTest::newRow("menuBarSubtitle") << K::menuBarSubtitle
        << QStringList{"Music from the system tray for focused work.",
                       "在系统托盘中播放音乐，陪伴专注工作。", "在系統匣中播放音樂，陪伴專注工作。",
                       "システムトレイから音楽を流し、集中した作業に寄り添います。"};
    QTest::newRow("nowPlaying") << K::nowPlaying
                                << QStringList{"Now Playing", "正在播放", "正在播放", "再生中"};
    QTest::newRow("selectMode") << K::selectMode
        << QStringList{"Select a mode", "选择一个分类", "選擇一個分類", "カテゴリを選択"};
    QTest::newRow("quit") << K::quit << QStringList{"Quit", "退出", "退出", "終了"};
}

void TestStringTables::interfaceTexts()
{
    QFETCH(L10nKey, key);
    QFETCH(QStringList, texts);
    for (size_t i = 0; i < explicitOptions.size(); ++i)
        QCOMPARE(makeStore(explicitOptions[i])->text(key), texts[qsizetype(i)]);
}

void TestStringTables::moodTexts_data()
{
    QTest::addColumn<Mood>("mood");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("subtitles");

    QTest::newRow("relaxation") << Mood::relaxation
        << QStringList{"Relax", "放松", "放鬆", "リラックス"}
        << QStringList{"Soothing restful environments", "舒缓放松的环境氛围", "舒緩放鬆的環境氛圍",
                       "やわらかく落ち着く環境音"};
    QTest::newRow("focus") << Mood::focus << QStringList{"Focus", "聚焦", "聚焦", "集中"}
        << QStringList{"Deep concentration sounds", "适合深度专注的声音", "適合深度專注的聲音",
                       "深く集中するためのサウンド"};
    QTest::newRow("creative") << Mood::creative << QStringList{"Create", "创意", "創意", "創造"}
        << QStringList{"Inventive playful loops", "适合发散思考的声音", "適合發散思考的聲音",
                       "発想を広げるためのループ"};
    QTest::newRow("tempo") << Mood::tempo << QStringList{"Tempo", "节奏", "節奏", "テンポ"}
        << QStringList{"Energetic rhythmic beats", "有节奏感的工作陪伴", "有節奏感的工作陪伴",
                       "リズムを保つためのビート"};
}

void TestStringTables::moodTexts()
{
    QFETCH(Mood, mood);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, subtitles);
    const StringTables tables = StringTables::builtIn();
    for (size_t i = 0; i < explicitOptions.size(); ++i) {
        QCOMPARE(makeStore(explicitOptions[i])->moodTitle(mood), titles[qsizetype(i)]);
        QCOMPARE(tables.moodSubtitles.value(allLanguages()[i]).value(mood),
                 subtitles[qsizetype(i)]);
    }
}

void TestStringTables::everyLanguageHasEveryEntry()
{
    const StringTables tables = StringTables::builtIn();
    for (AppLanguage language : allLanguages()) {
        QCOMPARE(tables.translations.value(language).size(), qsizetype(allL10nKeys().size()));
        QCOMPARE(tables.moodTitles.value(language).size(), qsizetype(allMoods().size()));
        QCOMPARE(tables.moodSubtitles.value(language).size(), qsizetype(allMoods().size()));
    }
}

void TestStringTables::textFallsBackToEnglishThenEmpty()
{
    StringTables tables = StringTables::builtIn();
    tables.translations[AppLanguage::japanese].remove(L10nKey::quit);
    tables.translations[AppLanguage::japanese].remove(L10nKey::ready);
    tables.translations[AppLanguage::english].remove(L10nKey::ready);
    tables.translations.remove(AppLanguage::chineseSimplified);

    const auto japanese = makeStore(AppLanguageOption::japanese, tables);
    QCOMPARE(japanese->text(L10nKey::quit), QStringLiteral("Quit"));
    QCOMPARE(japanese->text(L10nKey::ready), QString());
    QCOMPARE(japanese->text(L10nKey::nowPlaying), QStringLiteral("再生中"));
    const auto simplified = makeStore(AppLanguageOption::chineseSimplified, tables);
    QCOMPARE(simplified->text(L10nKey::languageTitle), QStringLiteral("Language"));

    tables.translations.clear();
    QCOMPARE(makeStore(AppLanguageOption::japanese, tables)->text(L10nKey::quit), QString());
}

void TestStringTables::moodTitleFallsBackToEnglishThenBuiltInWord_data()
{
    QTest::addColumn<Mood>("mood");
    QTest::addColumn<QString>("word");
    QTest::newRow("relaxation") << Mood::relaxation << "Relax";
    QTest::newRow("focus") << Mood::focus << "Focus";
    QTest::newRow("creative") << Mood::creative << "Create";
    QTest::newRow("tempo") << Mood::tempo << "Tempo";
}

void TestStringTables::moodTitleFallsBackToEnglishThenBuiltInWord()
{
    QFETCH(Mood, mood);
    QFETCH(QString, word);

    StringTables tables = StringTables::builtIn();
    tables.moodTitles[AppLanguage::english][mood] = QStringLiteral("English only");
    tables.moodTitles[AppLanguage::chineseTraditional].remove(mood);
    QCOMPARE(makeStore(AppLanguageOption::chineseTraditional, tables)->moodTitle(mood),
             QStringLiteral("English only"));

    for (AppLanguage language : allLanguages())
        tables.moodTitles[language].remove(mood);
    QCOMPARE(makeStore(AppLanguageOption::chineseTraditional, tables)->moodTitle(mood), word);
    tables.moodTitles.clear();
    QCOMPARE(makeStore(AppLanguageOption::japanese, tables)->moodTitle(mood), word);
}

QTEST_GUILESS_MAIN(TestStringTables)
#include "tst_string_tables.moc"
