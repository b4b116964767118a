#pragma once

#include <QStringList>

// The localisations the application ships: "en", "zh-Hans", "zh-Hant", "ja".
const QStringList &supportedLocalizations();

// The shipped localisations that the preferred languages ask for, in their order and without
// repeats; "en" when none of them matches.
QStringList preferredLocalizations(const QStringList &preferredLanguages);
