#include "appearance/monochrome_progress_style.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

void fillCapsule(QPainter *painter, const QRectF &rect, const QColor &color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const double radius = std::min(rect.width(), rect.height()) / 2.0;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, color);
}

} // namespace

QColor MonochromeProgressStyle::trackColor() const
{
    QColor color = m_tint;
    color.setAlphaF(m_tint.alphaF() * 0.14f);
    return color;
}

double MonochromeProgressStyle::fillWidth(double areaWidth, std::optional<double> fraction)
{
    const double f = fraction.value_or(0.0);
    // NaN would otherwise slip through std::max and paint garbage.
    if (!std::isfinite(f))
        return 0.0;
    return std::max(areaWidth * f, 0.0);
}

void MonochromeProgressStyle::paint(QPainter *painter, const QRectF &area,
                                       std::optional<double> fraction) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, area, trackColor());
    const QRectF fill(area.left(), area.top(), fillWidth(area.width(), fraction), area.height());
    fillCapsule(painter, fill, m_tint);
    painter->restore();
}
