#include "localization/app_language.h"

const std::array<AppLanguageOption, 5> &allLanguageOptions()
{
    static constexpr std::array<AppLanguageOption, 5> options{
        AppLanguageOption::system, AppLanguageOption::english,
        AppLanguageOption::chineseSimplified, AppLanguageOption::chineseTraditional,
        AppLanguageOption::japanese};
    return options;
}

const std::array<AppLanguage, 4> &allLanguages()
{
    static constexpr std::array<AppLanguage, 4> languages{
        AppLanguage::english, AppLanguage::chineseSimplified, AppLanguage::chineseTraditional,
        AppLanguage::japanese};
    return languages;
}

QString rawValue(AppLanguageOption option)
{
    switch (option) {
    case AppLanguageOption::system: return QStringLiteral("system");
    case AppLanguageOption::english: return QStringLiteral("english");
    case AppLanguageOption::chineseSimplified: return QStringLiteral("chineseSimplified");
    case AppLanguageOption::chineseTraditional: return QStringLiteral("chineseTraditional");
    case AppLanguageOption::japanese: return QStringLiteral("japanese");
    }
    return {};
}

QString rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::english: return QStringLiteral("en");
    case AppLanguage::chineseSimplified: return QStringLiteral("zh-Hans");
    case AppLanguage::chineseTraditional: return QStringLiteral("zh-Hant");
    case AppLanguage::japanese: return QStringLiteral("ja");
    }
    return {};
}

std::optional<AppLanguageOption> languageOptionFromRawValue(const QString &text)
{
    for (AppLanguageOption option : allLanguageOptions()) {
        if (rawValue(option) == text)
            return option;
    }
    return std::nullopt;
}

std::optional<AppLanguage> languageFromRawValue(const QString &text)
{
    for (AppLanguage language : allLanguages()) {
        if (rawValue(language) == text)
            return language;
    }
    return std::nullopt;
}

QString nativeName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::english: return QStringLiteral("English");
    case AppLanguage::chineseSimplified: return QStringLiteral("简体中文");
    case AppLanguage::chineseTraditional: return QStringLiteral("繁體中文");
    case AppLanguage::japanese: return QStringLiteral("日本語");
    }
    return {};
}

size_t qHash(AppLanguageOption option, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(option), seed);
}

size_t qHash(AppLanguage language, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(language), seed);
}
