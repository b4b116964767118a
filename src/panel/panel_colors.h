#pragma once

#include "appearance/color_scheme.h"

#include <QColor>

// Every colour of the panel: pure white or pure black at some opacity, picked by the scheme.
// The panel does not use the settings window's palette.
struct PanelColors
{
    explicit PanelColors(ColorScheme scheme);

    QColor background;
    QColor foreground;
    QColor outline;
    QColor cardFill;
    QColor divider;
    QColor secondaryText;

    QColor unselectedDisc;
    QColor selectedDisc;
    QColor selectedSymbol;

    QColor heading;
    QColor transportDisc;
};
