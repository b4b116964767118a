#pragma once

#include "appearance/color_scheme.h"

#include <QColor>

// The named palette of the settings window, one fixed set of thirteen colours per scheme. It is
// a plain value: views make one each time they paint, so a scheme change shows at the next paint.
class AppPalette
{
public:
    explicit AppPalette(ColorScheme colorScheme);

    QColor canvas;
    QColor elevatedCanvas;
    QColor primaryText;
    QColor secondaryText;
    QColor glassFill;
    QColor glassStroke;
    QColor panelFill;
    QColor heroFill;
    QColor quoteFill;
    QColor shadow;
    QColor noiseColor;
    QColor lightOverlay;
    QColor strongOverlay;
};
