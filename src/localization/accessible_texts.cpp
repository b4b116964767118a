#include "localization/accessible_texts.h"

#include <array>

namespace {

// One row per key, in the order of AccessibleTextKey; columns: en, zh-Hans, zh-Hant, ja.
constexpr std::array<std::array<const char16_t *, 4>, 6> table{{
    {u"Previous", u"上一首", u"上一首", u"前のトラック"},
    {u"Play", u"播放", u"播放", u"再生"},
    {u"Pause", u"暂停", u"暫停", u"一時停止"},
    {u"Next", u"下一首", u"下一首", u"次のトラック"},
    {u"Playback progress", u"播放进度", u"播放進度", u"再生位置"},
    {u"Track in playlist", u"播放列表中的曲目", u"播放清單中的曲目", u"プレイリスト内の曲"},
}};

int column(AppLanguage language)
{
    switch (language) {
    case AppLanguage::english: return 0;
    case AppLanguage::chineseSimplified: return 1;
    case AppLanguage::chineseTraditional: return 2;
    case AppLanguage::japanese: return 3;
    }
    return 0;
}

} // namespace

QString accessibleText(AppLanguage language, AccessibleTextKey key)
{
    const auto row = static_cast<size_t>(key);
    if (row >= table.size())
        return {};
    return QString::fromUtf16(table[row][static_cast<size_t>(column(language))]);
}
