#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the panel's top-left corner goes: next to the anchor (the tray icon's rectangle, or a
// 1 x 1 rectangle at the cursor), on the side that faces the screen's free area, and always
// inside the available area (the screen minus the desktop's panels). A popup larger than the
// area keeps its top-left corner in it.
QPoint popupPosition(const QRect &anchor, const QSize &popupSize, const QRect &availableArea);
