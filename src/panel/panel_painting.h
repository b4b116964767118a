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

// A keyboard focus ring around rect.
void paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius, const QColor &color);

} // namespace PanelPainting
