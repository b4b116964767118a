#pragma once
// Names that only assistive technology reads (a screen reader announcing a button that shows
// a symbol and no text), in the four display languages. Kept apart from the interface's string
// tables, which hold what is painted.

#include "localization/app_language.h"

#include <QString>

enum class AccessibleTextKey {
    previousTrack,
    play,
    pause,
    nextTrack,
    playbackProgress,
    playlistPosition,
};

// Never empty: every language has every name.
QString accessibleText(AppLanguage language, AccessibleTextKey key);
