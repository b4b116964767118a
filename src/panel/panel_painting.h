#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QFontMetricsF;
class QPainter;

// Drawing helpers the panel's sections share.
namespace PanelPainting {

// The desktop's interface font at a size in logical pixels.
QFont font(qreal pixelSize, QFont::Weight weight);

// A filled rounded rectangle with an outline of lineWidth centred on its edge (none at 0).
void paintOutlinedRoundedRect(QPainter *painter, const QRectF &rect, qreal radius,
                              const QColor &fill, const QColor &outline, qreal lineWidth);
// The same for a circle filling rect.
void paintOutlinedCircle(QPainter *painter, const QRectF &rect, const QColor &fill,
                         const QColor &outline, qreal lineWidth);

// The card background both panel cards share: radius 22, card fill, 1-point outline.
void paintCardChrome(QPainter *painter, const QRectF &rect, const QColor &fill,
                     const QColor &outline);

// Pixels per logical pixel of the surface the painter really draws on (a grab, a render into
// an image of its own ratio, or the screen).
qreal deviceRatio(QPainter *painter);

// Text whose digits all take the width of the widest digit, so that a changing number keeps its
// width. The font has no tabular-figures switch in this Qt, so the digits are placed one by one.
qreal tabularTextWidth(const QFontMetricsF &metrics, const QString &text);
void drawTabularText(QPainter *painter, const QRectF &rect, const QFontMetricsF &metrics,
                     const QString &text);

// Keyboard focus rings are stroked focusRingWidth wide, wholly inside the rectangle they are
// given. focusRingInside() is the rectangle for a ring that keeps one pixel of its widget free,
// so that nothing of it is cut off at the widget's edge. Texts keep focusRingGap clear of the
// ring's inner edge. (1.5 + 0.5 leave a mode disc's title its full width: the disc is as wide
// as its widget, and the title keeps 3 pixels from the disc's edge.)
constexpr qreal focusRingWidth = 1.5;
constexpr qreal focusRingGap = 0.5;
QRectF focusRingInside(const QRectF &widgetRect);
void paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius, const QColor &color);

} // namespace PanelPainting
