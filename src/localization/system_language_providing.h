#pragma once

#include <QString>
#include <QStringList>

// Where the system language comes from: the three candidate sources, read afresh on each call.
class SystemLanguageProviding
{
public:
    virtual ~SystemLanguageProviding() = default;
    // The user's preferred languages, best first ("ja", "zh_TW").
    virtual QStringList preferredLanguages() const = 0;
    // The application's own localisations ordered by the user's preference, best first.
    virtual QStringList preferredLocalizations() const = 0;
    // The identifier of the current locale ("zh_HK"), empty when there is none.
    virtual QString currentLocaleIdentifier() const = 0;
    // The system announced a new locale ("NAME=value" assignments). A source that reads a
    // fixed place (the process environment) takes it in place of what it read there; the
    // default ignores it.
    virtual void followSystemLocale(const QStringList &assignments) { Q_UNUSED(assignments); }
};
