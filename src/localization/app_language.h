#pragma once
// The five language options the user can choose and the four display languages. Both convert
// to and from a text raw value by exact, case-sensitive match; their order is the order below.

#include <QHashFunctions>
#include <QString>

#include <array>
#include <functional>
#include <optional>

enum class AppLanguageOption { system, english, chineseSimplified, chineseTraditional, japanese };
enum class AppLanguage { english, chineseSimplified, chineseTraditional, japanese };

const std::array<AppLanguageOption, 5> &allLanguageOptions();
const std::array<AppLanguage, 4> &allLanguages();

// The option's own name ("chineseTraditional"); stored in the preferences.
QString rawValue(AppLanguageOption option);
// The language identifier ("zh-Hant").
QString rawValue(AppLanguage language);
std::optional<AppLanguageOption> languageOptionFromRawValue(const QString &text);
std::optional<AppLanguage> languageFromRawValue(const QString &text);

// The language's name in its own script ("繁體中文").
QString nativeName(AppLanguage language);

size_t qHash(AppLanguageOption option, size_t seed = 0) noexcept;
size_t qHash(AppLanguage language, size_t seed = 0) noexcept;

template <> struct std::hash<AppLanguage> {
    size_t operator()(AppLanguage language) const noexcept { return qHash(language); }
};
