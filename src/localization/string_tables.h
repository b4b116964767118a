#pragma once
// The fixed texts of the interface in the four display languages: interface texts by key, mode
// titles and mode subtitles by mode. Built once per store and never changed afterwards.

#include "library/mood.h"
#include "localization/app_language.h"
#include "localization/l10n_key.h"

#include <QHash>
#include <QString>

struct StringTables
{
    QHash<AppLanguage, QHash<L10nKey, QString>> translations;
    QHash<AppLanguage, QHash<Mood, QString>> moodTitles;
    // Carried for completeness; nothing in the interface shows them yet.
    QHash<AppLanguage, QHash<Mood, QString>> moodSubtitles;

    // The shipped content: every language has a text for every key and every mode.
    static StringTables builtIn();
};
