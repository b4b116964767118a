#pragma once
// Appearance: the desktop's light or dark scheme, the settings window's palette and the panel's
// progress-bar style. Views ask for these each time they paint; nothing here calls a view.

enum class ColorScheme { light, dark };
