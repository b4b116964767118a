#include "panel/panel_painting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace PanelPainting {

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(weight);
    return result;
}

static QPen outlinePen(const QColor &color, qreal lineWidth)
{
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

namespace {
void paintOutlinedPath(QPainter *painter, const QPainterPath &path, const QColor &fill,
                       const QColor &outline, qreal lineWidth)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, fill);
    if (lineWidth > 0)
        painter->strokePath(path, outlinePen(outline, lineWidth));
    painter->restore();
}
} // namespace

void paintOutlinedRoundedRect(QPainter *painter, const QRectF &rect, qreal radius,
                              const QColor &fill, const QColor &outline, qreal lineWidth)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    paintOutlinedPath(painter, path, fill, outline, lineWidth);
}

void paintOutlinedCircle(QPainter *painter, const QRectF &rect, const QColor &fill,
                         const QColor &outline, qreal lineWidth)
{
    QPainterPath path;
    path.addEllipse(rect);
    paintOutlinedPath(painter, path, fill, outline, lineWidth);
}

void paintCardChrome(QPainter *painter, const QRectF &rect, const QColor &fill,
                     const QColor &outline)
{
    paintOutlinedRoundedRect(painter, rect, 22, fill, outline, 1);
}

qreal deviceRatio(QPainter *painter)
{
    // device() names the widget even while QWidget::render() redirects the drawing into an
    // image; the engine's device is the surface that gets the pixels.
    QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = engine && engine->paintDevice() ? engine->paintDevice()
                                                                  : painter->device();
    return device ? std::max<qreal>(1.0, device->devicePixelRatioF()) : 1.0;
}

static qreal digitWidth(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

qreal tabularTextWidth(const QFontMetricsF &metrics, const QString &text)
{
    const qreal digit = digitWidth(metrics);
    qreal width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

void drawTabularText(QPainter *painter, const QRectF &rect, const QFontMetricsF &metrics,
                     const QString &text)
{
    const qreal digit = digitWidth(metrics);
    const qreal baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    qreal x = rect.left();
    for (const QChar c : text) {
        const qreal advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            painter->drawText(QPointF(x + (digit - advance) / 2, baseline), QString(c));
            x += digit;
        } else {
            painter->drawText(QPointF(x, baseline), QString(c));
            x += advance;
        }
    }
}

QRectF focusRingInside(const QRectF &widgetRect)
{
    return widgetRect.adjusted(1, 1, -1, -1);
}

void paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius, const QColor &color)
{
    // The pen is centred on the path: half its width in from the rectangle's edge.
    const qreal half = focusRingWidth / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, focusRingWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half),
                             std::max<qreal>(0, radius - half));
    painter->restore();
}

} // namespace PanelPainting
