#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// The panel's monochrome symbols (resources/symbols/<name>.svg), rendered once per name, tint,
// size and pixel ratio and kept, so that the twice-a-second repaints of the progress bar never
// parse or rasterise an SVG.
class SymbolCache
{
public:
    static SymbolCache &instance();

    // The symbol at side × side logical pixels in color, for a surface of deviceRatio; a null
    // pixmap when the file is missing.
    QPixmap pixmap(const QString &name, const QColor &color, qreal side, qreal deviceRatio);
    // Draws the symbol centred in rect.
    void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color,
               qreal side);

private:
    QHash<QString, QPixmap> m_pixmaps;
};
