#include "library/cover_images.h"

#include "library/resource_locator.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 k_coverCount = 10;
constexpr double k_coverMaxPixelSize = 1600.0;
// Far above any real cover; a header claiming more is a decompression bomb, refused unread.
// QImageReader's own allocation limit (left at Qt's default) guards the decode itself.
constexpr qint64 k_maxSourcePixels = 100'000'000;
const QString k_coverFolder = QStringLiteral("CoverImages");

struct CoverCache
{
    QMutex mutex;
    QHash<QString, QImage> images;
};

CoverCache &coverCache()
{
    // A function-local static is made exactly once, also when first used from two threads.
    static CoverCache cache;
    return cache;
}

bool isSaneSize(const QSize &size)
{
    return size.isValid() && qint64(size.width()) * size.height() <= k_maxSourcePixels;
}

std::optional<QImage> readImage(QImageReader &reader)
{
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

// The whole file at its own size, its decoder chosen by the file's name as a plain load would.
std::optional<QImage> decodeWholeFile(const QString &path)
{
    QImageReader reader(path);
    if (!isSaneSize(reader.size()))
        return std::nullopt;
    return readImage(reader);
}
} // namespace

QString coverImageName(Mood mood, qint64 index)
{
    const qint64 number = std::clamp<qint64>(index, 1, k_coverCount);
    return rawValue(mood) + QLatin1Char('-') + QString::asprintf("%02d", int(number));
}

std::optional<QImage> coverImage(Mood mood, qint64 index)
{
    const QString name = coverImageName(mood, index);
    CoverCache &cache = coverCache();
    {
        QMutexLocker lock(&cache.mutex);
        const auto hit = cache.images.constFind(name);
        if (hit != cache.images.constEnd())
            return *hit;
    }
    const QString path = ResourceLocator::main().pathForResource(name, QStringLiteral("png"),
                                                                 k_coverFolder);
    if (path.isEmpty())
        return std::nullopt;
    // Decoded outside the lock so that one slow cover does not hold up the others; two threads
    // racing on the same new cover both decode it and the first stored wins.
    std::optional<QImage> image = makeThumbnail(path, k_coverMaxPixelSize);
    if (!image)
        image = decodeWholeFile(path);
    if (!image)
        return std::nullopt;
    QMutexLocker lock(&cache.mutex);
    auto stored = cache.images.find(name);
    if (stored == cache.images.end())
        stored = cache.images.insert(name, *image);
    return *stored;
}

std::optional<QImage> makeThumbnail(const QString &path, double maxPixelSize)
{
    QImageReader reader(path);
    // Like a thumbnail source, trust the bytes rather than the file's name.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!isSaneSize(size) || !(maxPixelSize >= 1.0))
        return std::nullopt;
    const int longer = std::max(size.width(), size.height());
    if (longer > maxPixelSize) {
        const double scale = maxPixelSize / longer;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                                   std::max(1, int(std::lround(size.height() * scale)))));
    }
    return readImage(reader);
}
