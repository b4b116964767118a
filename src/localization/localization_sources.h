#pragma once

#include "localization/locale_change_notifying.h"
#include "localization/preference_storing.h"
#include "localization/system_language_providing.h"

#include <memory>

// The platform side of the localisation store. A source left empty does nothing: no stored
// option, no system languages, no locale-change notification.
struct LocalizationSources
{
    std::unique_ptr<PreferenceStoring> preferences;
    std::unique_ptr<SystemLanguageProviding> systemLanguages;
    std::unique_ptr<LocaleChangeNotifying> localeChanges;
};

// The real sources: the INI preference file, the process environment and locale1 on the system
// bus. Call after the application object exists.
LocalizationSources systemLocalizationSources();
