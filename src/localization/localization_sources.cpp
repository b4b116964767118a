#include "localization/localization_sources.h"

#include "localization/environment_language_source.h"
#include "localization/locale1_change_notifier.h"
#include "localization/settings_preference_store.h"

LocalizationSources systemLocalizationSources()
{
    LocalizationSources sources;
    sources.preferences = std::make_unique<SettingsPreferenceStore>();
    sources.systemLanguages = std::make_unique<EnvironmentLanguageSource>();
    sources.localeChanges = std::make_unique<Locale1ChangeNotifier>();
    return sources;
}
