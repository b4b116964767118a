#pragma once
// The keys of the interface texts; each raw value is the key's own name.

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

enum class L10nKey {
    heroTitle,
    heroSubtitle,
    modesHeading,
    playing,
    ready,
    settingsTitle,
    languageTitle,
    languageDescription,
    followSystem,
    menuBarSubtitle,
    nowPlaying,
    selectMode,
    quit,
};

const std::array<L10nKey, 13> &allL10nKeys();
QString rawValue(L10nKey key);
std::optional<L10nKey> l10nKeyFromRawValue(const QString &text);

size_t qHash(L10nKey key, size_t seed = 0) noexcept;
