#include "panel/panel_colors.h"

namespace {

QColor white(float opacity) { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, opacity); }
QColor black(float opacity) { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, opacity); }

} // namespace

PanelColors::PanelColors(ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    // Each pair is (dark, light).
    auto pick = [dark](float whiteOpacity, float blackOpacity) {
        return dark ? white(whiteOpacity) : black(blackOpacity);
    };
    background = dark ? black(1.0f) : white(1.0f);
    foreground = pick(1.0f, 1.0f);
    outline = pick(0.10f, 0.08f);
    cardFill = pick(0.05f, 0.04f);
    divider = pick(0.10f, 0.08f);
    secondaryText = pick(0.55f, 0.52f);
    unselectedDisc = pick(0.18f, 0.12f);
    selectedDisc = foreground;
    selectedSymbol = background;
    heading = pick(0.35f, 0.30f);
    transportDisc = pick(0.12f, 0.08f);
}
