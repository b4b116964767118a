#include "localization/string_tables.h"

namespace {

using Texts = QHash<L10nKey, QString>;
using MoodTexts = QHash<Mood, QString>;

QHash<AppLanguage, Texts> builtInTranslations()
{
    using K = L10nKey;
    return {
        {AppLanguage::english,
         Texts{
             {K::heroTitle, QStringLiteral("Every piece is curated for work companion")},
             {K::heroSubtitle,
              QStringLiteral("Choose a mode. Stay there. Let the environment do the rest.")},
             {K::modesHeading, QStringLiteral("MODES")},
             {K::playing, QStringLiteral("Playing")},
             {K::ready, QStringLiteral("Ready")},
             {K::settingsTitle, QStringLiteral("Settings")},
             {K::languageTitle, QStringLiteral("Language")},
             {K::languageDescription, QStringLiteral("Choose how Solvane displays text.")},
             {K::followSystem, QStringLiteral("Follow System")},
             {K::menuBarSubtitle, QStringLiteral("Music from the system tray for focused work.")},
             {K::nowPlaying, QStringLiteral("Now Playing")},
             {K::selectMode, QStringLiteral("Select a mode")},
             {K::quit, QStringLiteral("Quit")},
         }},
        {AppLanguage::chineseSimplified,
         Texts{
             {K::heroTitle, QStringLiteral("每一段声音都为工作陪伴而精心挑选")},
             {K::heroSubtitle, QStringLiteral("选择一种状态，停留其中，让环境自然接管。")},
             {K::modesHeading, QStringLiteral("模式")},
             {K::playing, QStringLiteral("播放中")},
             {K::ready, QStringLiteral("就绪")},
             {K::settingsTitle, QStringLiteral("设置")},
             {K::languageTitle, QStringLiteral("语言")},
             {K::languageDescription, QStringLiteral("选择 Solvane 的界面语言。")},
             {K::followSystem, QStringLiteral("跟随系统")},
             {K::menuBarSubtitle, QStringLiteral("在系统托盘中播放音乐，陪伴专注工作。")},
             {K::nowPlaying, QStringLiteral("正在播放")},
             {K::selectMode, QStringLiteral("选择一个分类")},
             {K::quit, QStringLiteral("退出")},
         }},
        {AppLanguage::chineseTraditional,
         Texts{
             {K::heroTitle, QStringLiteral("每一段聲音都為工作陪伴而精心挑選")},
             {K::heroSubtitle, QStringLiteral("選擇一種狀態，停留其中，讓環境自然接管。")},
             {K::modesHeading, QStringLiteral("模式")},
             {K::playing, QStringLiteral("播放中")},
             {K::ready, QStringLiteral("就緒")},
             {K::settingsTitle, QStringLiteral("設定")},
             {K::languageTitle, QStringLiteral("語言")},
             {K::languageDescription, QStringLiteral("選擇 Solvane 的介面語言。")},
             {K::followSystem, QStringLiteral("跟隨系統")},
             {K::menuBarSubtitle, QStringLiteral("在系統匣中播放音樂，陪伴專注工作。")},
             {K::nowPlaying, QStringLiteral("正在播放")},
             {K::selectMode, QStringLiteral("選擇一個分類")},
             {K::quit, QStringLiteral("退出")},
         }},
        {AppLanguage::japanese,
         Texts{
             {K::heroTitle, QStringLiteral("すべての音は、仕事に寄り添うために選び抜かれています")},
             {K::heroSubtitle,
              QStringLiteral("モードを選び、そのまま留まり、空気に任せてください。")},
             {K::modesHeading, QStringLiteral("モード")},
             {K::playing, QStringLiteral("再生中")},
             {K::ready, QStringLiteral("準備完了")},
             {K::settingsTitle, QStringLiteral("設定")},
             {K::languageTitle, QStringLiteral("言語")},
             {K::languageDescription, QStringLiteral("Solvane の表示言語を選択します。")},
             {K::followSystem, QStringLiteral("システムに従う")},
             {K::menuBarSubtitle,
              QStringLiteral("システムトレイから音楽を流し、集中した作業に寄り添います。")},
             {K::nowPlaying, QStringLiteral("再生中")},
             {K::selectMode, QStringLiteral("カテゴリを選択")},
             {K::quit, QStringLiteral("終了")},
         }},
    };
}

QHash<AppLanguage, MoodTexts> builtInMoodTitles()
{
    using M = Mood;
    return {
        {AppLanguage::english,
         MoodTexts{{M::relaxation, QStringLiteral("Relax")},
                   {M::focus, QStringLiteral("Focus")},
                   {M::creative, QStringLiteral("Create")},
                   {M::tempo, QStringLiteral("Tempo")}}},
        {AppLanguage::chineseSimplified,
         MoodTexts{{M::relaxation, QStringLiteral("放松")},
                   {M::focus, QStringLiteral("聚焦")},
                   {M::creative, QStringLiteral("创意")},
                   {M::tempo, QStringLiteral("节奏")}}},
        {AppLanguage::chineseTraditional,
         MoodTexts{{M::relaxation, QStringLiteral("放鬆")},
                   {M::focus, QStringLiteral("聚焦")},
                   {M::creative, QStringLiteral("創意")},
                   {M::tempo, QStringLiteral("節奏")}}},
        {AppLanguage::japanese,
         MoodTexts{{M::relaxation, QStringLiteral("リラックス")},
                   {M::focus, QStringLiteral("集中")},
                   {M::creative, QStringLiteral("創造")},
                   {M::tempo, QStringLiteral("テンポ")}}},
    };
}

QHash<AppLanguage, MoodTexts> builtInMoodSubtitles()
{
    using M = Mood;
    return {
        {AppLanguage::english,
         MoodTexts{{M::relaxation, QStringLiteral("Soothing restful environments")},
                   {M::focus, QStringLiteral("Deep concentration sounds")},
                   {M::creative, QStringLiteral("Inventive playful loops")},
                   {M::tempo, QStringLiteral("Energetic rhythmic beats")}}},
        {AppLanguage::chineseSimplified,
         MoodTexts{{M::relaxation, QStringLiteral("舒缓放松的环境氛围")},
                   {M::focus, QStringLiteral("适合深度专注的声音")},
                   {M::creative, QStringLiteral("适合发散思考的声音")},
                   {M::tempo, QStringLiteral("有节奏感的工作陪伴")}}},
        {AppLanguage::chineseTraditional,
         MoodTexts{{M::relaxation, QStringLiteral("舒緩放鬆的環境氛圍")},
                   {M::focus, QStringLiteral("適合深度專注的聲音")},
                   {M::creative, QStringLiteral("適合發散思考的聲音")},
                   {M::tempo, QStringLiteral("有節奏感的工作陪伴")}}},
        {AppLanguage::japanese,
         MoodTexts{{M::relaxation, QStringLiteral("やわらかく落ち着く環境音")},
                   {M::focus, QStringLiteral("深く集中するためのサウンド")},
                   {M::creative, QStringLiteral("発想を広げるためのループ")},
                   {M::tempo, QStringLiteral("リズムを保つためのビート")}}},
    };
}

} // namespace

StringTables StringTables::builtIn()
{
    return {builtInTranslations(), builtInMoodTitles(), builtInMoodSubtitles()};
}
