#include "localization/preferred_localizations.h"

#include <QRegularExpression>

namespace {

// Which shipped localisation serves a language tag such as "zh_TW", "zh-Hant-HK" or "ja-JP";
// empty when none does. The language code must match whole: "jam" is not Japanese.
QString localizationFor(const QString &language)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList parts = language.toLower().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString &code = parts.first();
    if (code == u"en")
        return QStringLiteral("en");
    if (code == u"ja")
        return QStringLiteral("ja");
    if (code != u"zh")
        return {};
    // A script says it outright; without one the region decides.
    if (parts.contains(u"hant"))
        return QStringLiteral("zh-Hant");
    if (parts.contains(u"hans"))
        return QStringLiteral("zh-Hans");
    for (const char16_t *region : {u"tw", u"hk", u"mo"}) {
        if (parts.contains(QStringView(region)))
            return QStringLiteral("zh-Hant");
    }
    return QStringLiteral("zh-Hans");
}

} // namespace

const QStringList &supportedLocalizations()
{
    static const QStringList localizations{QStringLiteral("en"), QStringLiteral("zh-Hans"),
                                           QStringLiteral("zh-Hant"), QStringLiteral("ja")};
    return localizations;
}

QStringList preferredLocalizations(const QStringList &preferredLanguages)
{
    QStringList result;
    for (const QString &language : preferredLanguages) {
        const QString localization = localizationFor(language);
        if (!localization.isEmpty() && !result.contains(localization))
            result.append(localization);
    }
    if (result.isEmpty())
        result.append(QStringLiteral("en"));
    return result;
}
