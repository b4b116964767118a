#include "localization/l10n_key.h"

const std::array<L10nKey, 13> &allL10nKeys()
{
    static constexpr std::array<L10nKey, 13> keys{
        L10nKey::heroTitle,       L10nKey::heroSubtitle,  L10nKey::modesHeading,
        L10nKey::playing,         L10nKey::ready,         L10nKey::settingsTitle,
        L10nKey::languageTitle,   L10nKey::languageDescription, L10nKey::followSystem,
        L10nKey::menuBarSubtitle, L10nKey::nowPlaying,    L10nKey::selectMode,
        L10nKey::quit};
    return keys;
}

QString rawValue(L10nKey key)
{
    switch (key) {
    case L10nKey::heroTitle: return QStringLiteral("heroTitle");
    case L10nKey::heroSubtitle: return QStringLiteral("heroSubtitle");
    case L10nKey::modesHeading: return QStringLiteral("modesHeading");
    case L10nKey::playing: return QStringLiteral("playing");
    case L10nKey::ready: return QStringLiteral("ready");
    case L10nKey::settingsTitle: return QStringLiteral("settingsTitle");
    case L10nKey::languageTitle: return QStringLiteral("languageTitle");
    case L10nKey::languageDescription: return QStringLiteral("languageDescription");
    case L10nKey::followSystem: return QStringLiteral("followSystem");
    case L10nKey::menuBarSubtitle: return QStringLiteral("menuBarSubtitle");
    case L10nKey::nowPlaying: return QStringLiteral("nowPlaying");
    case L10nKey::selectMode: return QStringLiteral("selectMode");
    case L10nKey::quit: return QStringLiteral("quit");
    }
    return {};
}

std::optional<L10nKey> l10nKeyFromRawValue(const QString &text)
{
    for (L10nKey key : allL10nKeys()) {
        if (rawValue(key) == text)
            return key;
    }
    return std::nullopt;
}

size_t qHash(L10nKey key, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(key), seed);
}
