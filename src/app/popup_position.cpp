#include "app/popup_position.h"

#include <algorithm>

namespace {
// Room left between the anchor and the popup, so the popup does not cover the icon's edge.
constexpr int anchorGap = 4;

int clampInto(int start, int length, int areaStart, int areaLength)
{
    const int last = areaStart + areaLength - length;
    return std::max(areaStart, std::min(start, last));
}
} // namespace

QPoint popupPosition(const QRect &anchor, const QSize &popupSize, const QRect &availableArea)
{
    // QRect::center() rounds down by one for even sizes; this is the true middle.
    const QPoint centre(anchor.x() + anchor.width() / 2, anchor.y() + anchor.height() / 2);
    int x = centre.x() - popupSize.width() / 2;
    int y = 0;

    if (anchor.right() < availableArea.left()) {
        // A panel along the left edge: open to its right, level with the icon.
        x = anchor.right() + 1 + anchorGap;
        y = centre.y() - popupSize.height() / 2;
    } else if (anchor.left() > availableArea.right()) {
        x = anchor.left() - anchorGap - popupSize.width();
        y = centre.y() - popupSize.height() / 2;
    } else if (centre.y() < availableArea.y() + availableArea.height() / 2) {
        // A panel along the top edge (or a click in the upper half): open downwards.
        y = anchor.bottom() + 1 + anchorGap;
    } else {
        y = anchor.top() - anchorGap - popupSize.height();
    }

    return {clampInto(x, popupSize.width(), availableArea.left(), availableArea.width()),
            clampInto(y, popupSize.height(), availableArea.top(), availableArea.height())};
}
