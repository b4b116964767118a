#include "localization/environment_language_source.h"

#include "localization/preferred_localizations.h"

#include <utility>

EnvironmentLanguageSource::EnvironmentLanguageSource(Lookup lookup)
    : m_lookup(std::move(lookup))
{
    if (!m_lookup)
        m_lookup = [](const char *name) { return qEnvironmentVariable(name); };
}

QString EnvironmentLanguageSource::strippedLocaleName(const QString &name)
{
    qsizetype end = name.size();
    for (QChar mark : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = name.indexOf(mark);
        if (at >= 0 && at < end)
            end = at;
    }
    return name.left(end).trimmed();
}

QStringList EnvironmentLanguageSource::preferredLanguages() const
{
    const auto isLanguage = [](const QString &name) {
        return !name.isEmpty() && name != u"C" && name != u"POSIX";
    };
    QStringList languages;
    const QStringList listed = m_lookup("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &entry : listed) {
        const QString name = strippedLocaleName(entry);
        if (isLanguage(name))
            languages.append(name);
    }
    const QString locale = currentLocaleIdentifier();
    if (isLanguage(locale))
        languages.append(locale);
    return languages;
}

QStringList EnvironmentLanguageSource::preferredLocalizations() const
{
    return ::preferredLocalizations(preferredLanguages());
}

void EnvironmentLanguageSource::followSystemLocale(const QStringList &assignments)
{
    QString messages;
    QString lang;
    for (const QString &assignment : assignments) {
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        const QString value = assignment.section(QLatin1Char('='), 1);
        if (name == u"LC_MESSAGES")
            messages = value;
        else if (name == u"LANG")
            lang = value;
    }
    m_announced = strippedLocaleName(messages.isEmpty() ? lang : messages);
}

QString EnvironmentLanguageSource::currentLocaleIdentifier() const
{
    if (m_announced)
        return *m_announced;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = m_lookup(name);
        if (!value.isEmpty())
            return strippedLocaleName(value);
    }
    return {};
}
