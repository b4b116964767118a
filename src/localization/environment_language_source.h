#pragma once

#include "localization/system_language_providing.h"

#include <QString>

#include <functional>
#include <optional>

// The system language as the process environment gives it, in gettext's order: the LANGUAGE
// list, then the first set of LC_ALL, LC_MESSAGES and LANG. The environment cannot change under
// a running process; once the system has announced a new locale, its LC_MESSAGES (else its
// LANG) takes the place of LC_ALL, LC_MESSAGES and LANG. LANGUAGE still comes first.
class EnvironmentLanguageSource : public SystemLanguageProviding
{
public:
    using Lookup = std::function<QString(const char *name)>;

    // Reads the process environment; tests pass a lookup of their own.
    explicit EnvironmentLanguageSource(Lookup lookup = {});

    // "zh_TW.UTF-8@x" -> "zh_TW": the encoding and modifier say nothing about the language.
    static QString strippedLocaleName(const QString &name);

    QStringList preferredLanguages() const override;
    QStringList preferredLocalizations() const override;
    QString currentLocaleIdentifier() const override;
    void followSystemLocale(const QStringList &assignments) override;

private:
    Lookup m_lookup;
    // The announced locale's messages language (maybe empty: the system has none).
    std::optional<QString> m_announced;
};
