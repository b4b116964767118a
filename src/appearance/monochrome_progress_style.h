#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// The panel's progress bar: a faint capsule track in the tint at 0.14 of its opacity, and over
// it a capsule fill in the full tint growing from the left edge. It takes the whole area it is
// given and keeps no state beyond the tint.
class MonochromeProgressStyle
{
public:
    explicit MonochromeProgressStyle(QColor tint) : m_tint(tint) {}

    QColor tint() const { return m_tint; }
    QColor trackColor() const;
    // Width of the fill for a fraction; no fraction means an indeterminate bar, drawn empty.
    // Never negative; a fraction above 1 is not clamped.
    static double fillWidth(double areaWidth, std::optional<double> fraction);

    void paint(QPainter *painter, const QRectF &area, std::optional<double> fraction) const;

private:
    QColor m_tint;
};
