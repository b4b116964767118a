#include "app/tray_icon_image.h"

#include "library/resource_locator.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <atomic>
#include <cstdio>

namespace {
constexpr int baseSize = 22;

QImage loadArtwork(const ResourceLocator &resources, const QString &name)
{
    const QString path = resources.pathForResource(name, QStringLiteral("png"), QString());
    if (path.isEmpty())
        return {};
    QImage image(path);
    // Loaded at its own pixel size: a device pixel ratio would make the @2x report itself as
    // 22 px, and the tray item would offer two 22-px images.
    image.setDevicePixelRatio(1.0);
    return image;
}

QPixmap standIn(int size)
{
    // A mid-grey disc with a light rim reads on dark and light panels alike.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal rim = size / 11.0;
    painter.setPen(QPen(QColor(235, 235, 235), rim));
    painter.setBrush(QColor(96, 96, 96));
    painter.drawEllipse(QRectF(rim / 2, rim / 2, size - rim, size - rim));
    return pixmap;
}
} // namespace

QIcon trayIconImage(const ResourceLocator &resources)
{
    QImage normal = loadArtwork(resources, QStringLiteral("MenuBarIcon"));
    const QImage large = loadArtwork(resources, QStringLiteral("MenuBarIcon@2x"));
    if (normal.isNull() && !large.isNull())
        normal = large.scaled(baseSize, baseSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QIcon icon;
    if (!normal.isNull()) {
        icon.addPixmap(QPixmap::fromImage(normal));
        if (!large.isNull())
            icon.addPixmap(QPixmap::fromImage(large));
        return icon;
    }

    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr, "Solvane: the tray icon's artwork (MenuBarIcon.png) is missing or "
                             "unreadable in %s; showing a plain disc instead.\n",
                     qPrintable(resources.root()));
    icon.addPixmap(standIn(baseSize));
    icon.addPixmap(standIn(2 * baseSize));
    return icon;
}
