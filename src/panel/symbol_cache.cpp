#include "panel/symbol_cache.h"

#include "library/resource_locator.h"
#include "panel/panel_painting.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>

#include <cmath>

SymbolCache &SymbolCache::instance()
{
    static SymbolCache cache;
    return cache;
}

QPixmap SymbolCache::pixmap(const QString &name, const QColor &color, qreal side, qreal deviceRatio)
{
    const int pixels = int(std::ceil(side * deviceRatio));
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(name, QString::number(color.rgba64(), 16))
                            .arg(pixels)
                            .arg(deviceRatio);
    const auto found = m_pixmaps.constFind(key);
    if (found != m_pixmaps.constEnd())
        return *found;

    QPixmap result;
    const QString path = ResourceLocator::main().pathForResource(name, QStringLiteral("svg"),
                                                                 QStringLiteral("symbols"));
    QSvgRenderer renderer(path);
    if (!path.isEmpty() && renderer.isValid() && pixels > 0) {
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // Keep the artwork's coverage, replace its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        painter.end();
        result = QPixmap::fromImage(image);
        result.setDevicePixelRatio(deviceRatio);
    }
    m_pixmaps.insert(key, result);
    return result;
}

void SymbolCache::paint(QPainter *painter, const QRectF &rect, const QString &name,
                        const QColor &color, qreal side)
{
    const QPixmap symbol = pixmap(name, color, side, PanelPainting::deviceRatio(painter));
    if (symbol.isNull())
        return;
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter->drawPixmap(target, symbol, QRectF(symbol.rect()));
}
