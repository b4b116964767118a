#pragma once
// Localization: AppLocalization decides which of four display languages the interface speaks
// and holds the string tables. It owns its platform sources and calls nothing above it:
//
//   panel, settings --text(), moodTitle()--> AppLocalization --> StringTables
//        ^                                      |  |  |
//        +---------- objectWillChange() --------+  |  +--> PreferenceStoring (QSettings INI)
//                                                  +-----> SystemLanguageProviding (environment)
//                    LocaleChangeNotifying (locale1) --callback, queued--> AppLocalization
//
// With the option `system` nothing is cached: each lookup resolves the language afresh from the
// sources, so a change there reaches the next lookup. Everything runs on the main thread.

#include "library/mood.h"
#include "localization/accessible_texts.h"
#include "localization/app_language.h"
#include "localization/l10n_key.h"
#include "localization/localization_sources.h"
#include "localization/string_tables.h"

#include <QObject>
#include <QString>
#include <QStringList>

class AppLocalization : public QObject
{
    Q_OBJECT
public:
    // The preference entry that holds the raw value of the language option.
    static const QString languageOptionKey;

    // Uses the real sources (preference file, environment, locale1).
    explicit AppLocalization(QObject *parent = nullptr);
    AppLocalization(LocalizationSources sources, StringTables tables = StringTables::builtIn(),
                    QObject *parent = nullptr);
    ~AppLocalization() override;

    AppLanguageOption languageOption() const { return m_languageOption; }
    // Signals, stores and writes the preference, also when the option is unchanged.
    void setLanguageOption(AppLanguageOption option);

    AppLanguage effectiveLanguage() const;
    AppLanguage resolveSystemLanguage() const;
    QString nativeName(AppLanguage language) const;

    // Never fail: the language in force, else English, else the empty text.
    QString text(L10nKey key) const;
    // Never fails: the language in force, else English, else the mode's English word.
    QString moodTitle(Mood mood) const;
    // A name for assistive technology in the language in force.
    QString accessibleText(AccessibleTextKey key) const
    {
        return ::accessibleText(effectiveLanguage(), key);
    }

    // The first candidate with a known beginning decides; English when none does.
    static AppLanguage resolveLanguage(const QStringList &candidates);

Q_SIGNALS:
    void objectWillChange();

private:
    void handleLocaleChange();

    LocalizationSources m_sources;
    AppLanguageOption m_languageOption = AppLanguageOption::system;
    StringTables m_tables;
};
