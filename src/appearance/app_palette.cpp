#include "appearance/app_palette.h"

namespace {

QColor rgb(int red, int green, int blue)
{
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

QColor white(float opacity)
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, opacity);
}

QColor black(float opacity)
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, opacity);
}

} // namespace

AppPalette::AppPalette(ColorScheme colorScheme)
{
    if (colorScheme == ColorScheme::dark) {
        canvas = rgb(13, 16, 21);
        elevatedCanvas = rgb(18, 23, 34);
        primaryText = white(0.96f);
        secondaryText = white(0.66f);
        glassFill = white(0.06f);
        glassStroke = white(0.1f);
        panelFill = black(0.18f);
        heroFill = black(0.22f);
        quoteFill = white(0.05f);
        shadow = black(0.28f);
        noiseColor = white(1.0f);
        lightOverlay = white(0.05f);
        strongOverlay = black(0.26f);
        return;
    }
    canvas = rgb(246, 243, 237);
    elevatedCanvas = rgb(245, 241, 234);
    primaryText = rgb(18, 19, 23);
    secondaryText = rgb(98, 101, 108);
    glassFill = white(0.56f);
    glassStroke = white(0.78f);
    panelFill = white(0.52f);
    heroFill = white(0.52f);
    quoteFill = white(0.72f);
    shadow = black(0.1f);
    noiseColor = black(1.0f);
    lightOverlay = white(0.12f);
    strongOverlay = black(0.14f);
}
