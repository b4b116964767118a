#include "appearance/interface_font.h"

#include <QFontInfo>
#include <QRegularExpression>
#include <QStringList>

namespace InterfaceFont {

namespace {
QString regionCode(HanStyle style)
{
    switch (style) {
    case HanStyle::simplified: return QStringLiteral("SC");
    case HanStyle::traditional: return QStringLiteral("TC");
    case HanStyle::japanese: return QStringLiteral("JP");
    case HanStyle::unspecified: break;
    }
    return {};
}

// Qt caches a font engine, fallbacks included, by the first family of the request alone: a
// later request that only lists another Han face after the same first family gets the engine
// (and the Han face) of the first request. Family names match without regard to case, so
// each style spells the first family in a case of its own and gets an engine of its own.
QString spellingFor(const QString &family, HanStyle style)
{
    if (style == HanStyle::unspecified)
        return family;
    const auto alternating = [&family](bool upperFirst) {
        QString spelled = family;
        bool upper = upperFirst;
        for (QChar &c : spelled) {
            if (!c.isLetter())
                continue;
            c = upper ? c.toUpper() : c.toLower();
            upper = !upper;
        }
        return spelled;
    };
    QStringList spellings;
    for (const QString &candidate :
         {family.toLower(), family.toUpper(), alternating(true), alternating(false)}) {
        if (candidate != family && !spellings.contains(candidate))
            spellings.append(candidate);
    }
    const qsizetype index = qsizetype(style) - 1;
    return index < spellings.size() ? spellings.at(index) : family;
}
} // namespace

QString hanFamily(HanStyle style)
{
    const QString region = regionCode(style);
    return region.isEmpty() ? QString() : QStringLiteral("Noto Sans CJK ") + region;
}

QFont withHanStyle(const QFont &base, HanStyle style)
{
    QFont font = base;
    const QString han = hanFamily(style);
    if (han.isEmpty())
        return font;
    // What the base really resolves to ("Sans Serif" is only an alias).
    QString family = QFontInfo(base).family();
    static const QRegularExpression notoCjk(
        QStringLiteral("^(Noto (?:Sans|Serif)(?: Mono)? CJK) (?:SC|TC|HK|JP|KR)$"));
    const QRegularExpressionMatch match = notoCjk.match(family);
    if (match.hasMatch())
        family = match.captured(1) + QLatin1Char(' ') + regionCode(style);
    QStringList families{spellingFor(family, style)};
    if (!families.contains(han))
        families.append(han);
    font.setFamilies(families);
    return font;
}

} // namespace InterfaceFont
