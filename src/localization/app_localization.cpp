#include "localization/app_localization.h"

#include <QMetaObject>
#include <QPointer>

#include <utility>

const QString AppLocalization::languageOptionKey = QStringLiteral("app.language.option");

AppLocalization::AppLocalization(QObject *parent)
    : AppLocalization(systemLocalizationSources(), StringTables::builtIn(), parent)
{
}

AppLocalization::AppLocalization(LocalizationSources sources, StringTables tables,
                                 QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_tables(std::move(tables))
{
    // Read once; a value that names no option means `system`, and the entry is left as it is.
    const QString stored = m_sources.preferences
                               ? m_sources.preferences->stringValue(languageOptionKey)
                               : QString();
    m_languageOption = languageOptionFromRawValue(stored).value_or(AppLanguageOption::system);

    if (m_sources.localeChanges) {
        // The notifier dies with this store, which ends the registration. The callback only
        // queues the work, and the queued task is dropped if the store is gone by then.
        m_sources.localeChanges->setCallback([weak = QPointer<AppLocalization>(this)] {
            if (!weak)
                return;
            QMetaObject::invokeMethod(
                weak.data(),
                [weak] {
                    if (weak)
                        weak->handleLocaleChange();
                },
                Qt::QueuedConnection);
        });
    }
}

AppLocalization::~AppLocalization()
{
    // End the registration first, while the rest of the store is still whole.
    m_sources.localeChanges.reset();
}

void AppLocalization::setLanguageOption(AppLanguageOption option)
{
    Q_EMIT objectWillChange();
    m_languageOption = option;
    if (m_sources.preferences)
        m_sources.preferences->setStringValue(languageOptionKey, rawValue(m_languageOption));
}

AppLanguage AppLocalization::effectiveLanguage() const
{
    switch (m_languageOption) {
    case AppLanguageOption::system: return resolveSystemLanguage();
    case AppLanguageOption::english: return AppLanguage::english;
    case AppLanguageOption::chineseSimplified: return AppLanguage::chineseSimplified;
    case AppLanguageOption::chineseTraditional: return AppLanguage::chineseTraditional;
    case AppLanguageOption::japanese: return AppLanguage::japanese;
    }
    return AppLanguage::english;
}

AppLanguage AppLocalization::resolveSystemLanguage() const
{
    if (!m_sources.systemLanguages)
        return AppLanguage::english;
    const SystemLanguageProviding &system = *m_sources.systemLanguages;
    QStringList candidates = system.preferredLanguages();
    candidates += system.preferredLocalizations();
    candidates.append(system.currentLocaleIdentifier());
    return resolveLanguage(candidates);
}

AppLanguage AppLocalization::resolveLanguage(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        const QString test = candidate.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        for (const char *traditional : {"zh-hant", "zh-tw", "zh-hk", "zh-mo"}) {
            if (test.startsWith(QLatin1String(traditional)))
                return AppLanguage::chineseTraditional;
        }
        if (test.startsWith(u"zh"))
            return AppLanguage::chineseSimplified;
        if (test.startsWith(u"ja"))
            return AppLanguage::japanese;
        if (test.startsWith(u"en"))
            return AppLanguage::english;
    }
    return AppLanguage::english;
}

QString AppLocalization::nativeName(AppLanguage language) const
{
    return ::nativeName(language);
}

QString AppLocalization::text(L10nKey key) const
{
    const AppLanguage language = effectiveLanguage();
    for (AppLanguage candidate : {language, AppLanguage::english}) {
        const auto table = m_tables.translations.constFind(candidate);
        if (table == m_tables.translations.cend())
            continue;
        const auto entry = table->constFind(key);
        if (entry != table->cend())
            return *entry;
    }
    return {};
}

QString AppLocalization::moodTitle(Mood mood) const
{
    const AppLanguage language = effectiveLanguage();
    for (AppLanguage candidate : {language, AppLanguage::english}) {
        const auto table = m_tables.moodTitles.constFind(candidate);
        if (table == m_tables.moodTitles.cend())
            continue;
        const auto entry = table->constFind(mood);
        if (entry != table->cend())
            return *entry;
    }
    switch (mood) {
    case Mood::relaxation: return QStringLiteral("Relax");
    case Mood::focus: return QStringLiteral("Focus");
    case Mood::creative: return QStringLiteral("Create");
    case Mood::tempo: return QStringLiteral("Tempo");
    }
    return {};
}

void AppLocalization::handleLocaleChange()
{
    // Nothing is resolved here: views re-read the texts, and those resolve afresh. The source
    // takes the announced locale even while an explicit option is in force, for a later
    // switch back to `system`.
    if (m_languageOption == AppLanguageOption::system)
        Q_EMIT objectWillChange();
    if (!m_sources.systemLanguages || !m_sources.localeChanges)
        return;
    if (const auto announced = m_sources.localeChanges->announcedLocale())
        m_sources.systemLanguages->followSystemLocale(*announced);
}
