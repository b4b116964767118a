#include "library/cover_images.h"

#include "library/resource_locator.h"

#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

namespace {
constexpr qint64 k_coverCount = 10;
constexpr double k_coverMaxPixelSize = 1600.0;
// Far above any real cover; a header claiming more is a decompression bomb, refused unread.
constexpr qint64 k_maxSourcePixels = 100'000'000;
// In kB: room for about two modes of the shipped covers (768 x 768 with a palette, 576 kB
// decoded), or for one cover at the 1600-pixel bound in full colour. The desktop reads covers
// from the files written for it, so an entry dropped here only costs a decode the next time
// that cover is shown.
constexpr qsizetype k_cacheBudgetKb = 16 * 1024;
const QString k_coverFolder = QStringLiteral("CoverImages");

// What identifies one version of a file without reading it: its size and modification time,
// to the nanosecond, and its inode, so that a file replaced by a rename counts as changed too.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            quint64(info.st_ino)};
}

struct CoverCache
{
    QMutex mutex;
    QCache<QString, QImage> images{k_cacheBudgetKb};
    // Covers whose file could not be decoded, with the version of the file that failed.
    QHash<QString, FileStamp> failures;
    // Covers being decoded on a worker thread.
    QSet<QString> pending;
};

CoverCache &coverCache()
{
    // A function-local static is made exactly once, also when first used from two threads.
    static CoverCache cache;
    return cache;
}

QLoggingCategory::CategoryFilter s_previousFilter = nullptr;

// A bad cover gives no message: the image reader's categories ("qt.gui.imageio" and its
// per-format children) are switched off, whatever the other rules say.
void silenceImageReaderCategories(QLoggingCategory *category)
{
    if (s_previousFilter)
        s_previousFilter(category);
    if (std::strncmp(category->categoryName(), "qt.gui.imageio", 14) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtWarningMsg, false);
    }
}

void silenceImageReaderOnce()
{
    static const bool installed = [] {
        s_previousFilter = QLoggingCategory::installFilter(silenceImageReaderCategories);
        return true;
    }();
    Q_UNUSED(installed);
}

quint32 crc32Update(quint32 crc, const uchar *data, qsizetype length)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (qsizetype i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
    return crc;
}

// libpng reports a damaged file by printing to stderr itself, past any handler Qt can set, so
// a PNG is walked chunk by chunk first: every chunk must lie whole inside the file with a
// matching checksum, up to IEND. Files that are not PNGs pass untouched.
bool pngChunksAreSound(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (file.peek(8) != signature)
        return true;
    file.skip(8);
    const qint64 fileSize = file.size();
    QByteArray data;
    bool first = true;
    for (;;) {
        uchar header[8];
        if (file.read(reinterpret_cast<char *>(header), 8) != 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(header);
        if (length > 0x7fffffffu || file.pos() + qint64(length) + 4 > fileSize)
            return false;
        const bool ihdr = std::memcmp(header + 4, "IHDR", 4) == 0;
        if (first != ihdr)
            return false;
        first = false;
        data.resize(length);
        uchar stored[4];
        if (file.read(data.data(), length) != qint64(length)
            || file.read(reinterpret_cast<char *>(stored), 4) != 4)
            return false;
        quint32 crc = crc32Update(0xffffffffu, header + 4, 4);
        crc = ~crc32Update(crc, reinterpret_cast<const uchar *>(data.constData()), length);
        if (crc != qFromBigEndian<quint32>(stored))
            return false;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return true;
    }
}

bool isSaneSize(const QSize &size, qint64 maxPixels = k_maxSourcePixels)
{
    return size.isValid() && qint64(size.width()) * size.height() <= maxPixels;
}

// A whole-file decode allocates the image at its own size, which the reader refuses past its
// allocation limit (and says so on stderr): such a file is refused before it is read.
qint64 maxWholeFilePixels()
{
    const qint64 limitMb = QImageReader::allocationLimit();
    const qint64 byLimit = limitMb > 0 ? limitMb * 1024 * 1024 / 4 : k_maxSourcePixels;
    return std::min(k_maxSourcePixels, byLimit);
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
    silenceImageReaderOnce();
    if (!pngChunksAreSound(path))
        return std::nullopt;
    QImageReader reader(path);
    if (!isSaneSize(reader.size(), maxWholeFilePixels()))
        return std::nullopt;
    return readImage(reader);
}

std::optional<QImage> decodeCover(const QString &path)
{
    std::optional<QImage> image = makeThumbnail(path, k_coverMaxPixelSize);
    // A damaged PNG fails the same way whole: it is not read a second time.
    if (!image && pngChunksAreSound(path))
        image = decodeWholeFile(path);
    // Whole files keep their size only up to the bound, so that every entry fits the cache.
    if (image && std::max(image->width(), image->height()) > k_coverMaxPixelSize)
        image = image->scaled(QSize(int(k_coverMaxPixelSize), int(k_coverMaxPixelSize)),
                              Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Records the outcome of a decode; gives the image now cached under name (a racing decode may
// have stored its own first), or the given one when the cache did not keep it.
std::optional<QImage> storeResult(const QString &name, const FileStamp &stamp,
                                  const std::optional<QImage> &image)
{
    CoverCache &cache = coverCache();
    QMutexLocker lock(&cache.mutex);
    cache.pending.remove(name);
    if (!image) {
        cache.failures.insert(name, stamp);
        return std::nullopt;
    }
    cache.failures.remove(name);
    if (const QImage *stored = cache.images.object(name))
        return *stored;
    cache.images.insert(name, new QImage(*image),
                        std::max<qsizetype>(1, image->sizeInBytes() / 1024));
    return image;
}

// Whether the file's header asks for more than the bound on the longer side (or cannot be read).
bool needsScaling(const QString &path)
{
    silenceImageReaderOnce();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() && std::max(size.width(), size.height()) > k_coverMaxPixelSize;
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
        if (const QImage *hit = cache.images.object(name))
            return *hit;
    }
    const QString file = ResourceLocator::main().pathForResource(name, QStringLiteral("png"),
                                                                 k_coverFolder);
    if (file.isEmpty())
        return std::nullopt;
    const FileStamp stamp = stampOf(file);
    {
        QMutexLocker lock(&cache.mutex);
        const auto failed = cache.failures.constFind(name);
        if (failed != cache.failures.constEnd() && *failed == stamp)
            return std::nullopt;
        if (cache.pending.contains(name))
            return std::nullopt;
    }
    if (needsScaling(file)) {
        // A big cover takes long enough to decode to freeze whoever asked: a worker does it.
        {
            QMutexLocker lock(&cache.mutex);
            if (cache.pending.contains(name))
                return std::nullopt;
            cache.pending.insert(name);
        }
        QThreadPool::globalInstance()->start([name, file, stamp] {
            storeResult(name, stamp, decodeCover(file));
        });
        return std::nullopt;
    }
    // Decoded outside the lock so that one cover does not hold up the others; two threads
    // racing on the same new cover both decode it and the first stored wins.
    return storeResult(name, stamp, decodeCover(file));
}

std::optional<QImage> makeThumbnail(const QString &path, double maxPixelSize)
{
    silenceImageReaderOnce();
    if (!pngChunksAreSound(path))
        return std::nullopt;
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
