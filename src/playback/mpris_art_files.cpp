#include "playback/mpris_art_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Covers up to this many pixels are encoded where they are asked for (a shipped 768 x 768
// cover takes a few milliseconds); bigger ones on a worker thread.
constexpr qint64 k_inlinePixels = 1024 * 1024;

// Closes a descriptor when it goes out of scope.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

QString MprisArtFiles::defaultFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/solvane/covers");
}

MprisArtFiles::MprisArtFiles(QString folder) : m_folder(std::move(folder)) {}

QString MprisArtFiles::fileUrl(const QString &name, const QImage &image)
{
    if (m_writing.contains(name)) {
        bool written = false;
        {
            QMutexLocker lock(&m_writes->mutex);
            const auto done = m_writes->finished.constFind(name);
            if (done == m_writes->finished.constEnd())
                return {};
            written = *done;
            m_writes->finished.erase(done);
        }
        m_writing.remove(name);
        const QString url = written ? urlFor(name) : QString();
        m_urls.insert(name, url);
        return url;
    }
    const auto known = m_urls.constFind(name);
    if (known != m_urls.constEnd() && (known->isEmpty() || isInPlace(name)))
        return *known;

    // Names come from the cover loader; anything that could leave the folder is refused.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (m_folder.isEmpty() || !safeName.match(name).hasMatch() || image.isNull()) {
        m_urls.insert(name, QString());
        return {};
    }
    if (qint64(image.width()) * image.height() > k_inlinePixels) {
        m_urls.remove(name);
        m_writing.insert(name);
        QThreadPool::globalInstance()->start(
            [writes = m_writes, folder = m_folder, name, image] {
                const bool written = write(folder, name, image);
                QMutexLocker lock(&writes->mutex);
                writes->finished.insert(name, written);
            });
        return {};
    }
    const QString url = write(m_folder, name, image) ? urlFor(name) : QString();
    m_urls.insert(name, url);
    return url;
}

QString MprisArtFiles::urlFor(const QString &name) const
{
    return QUrl::fromLocalFile(QDir(m_folder).filePath(name + QStringLiteral(".png"))).toString();
}

bool MprisArtFiles::isInPlace(const QString &name) const
{
    // Checked with lstat, so a link put in the place of the folder or the file counts as gone.
    struct stat folder {};
    struct stat file {};
    const QByteArray folderPath = QFile::encodeName(m_folder);
    const QByteArray filePath = QFile::encodeName(QDir(m_folder).filePath(name + ".png"));
    return ::lstat(folderPath.constData(), &folder) == 0 && S_ISDIR(folder.st_mode)
        && ::lstat(filePath.constData(), &file) == 0 && S_ISREG(file.st_mode);
}

bool MprisArtFiles::write(const QString &folderName, const QString &name, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;

    // The folders above ours may be links (a cache folder moved to another disk is common);
    // ours is made private and must be a real folder.
    const QString parent = QFileInfo(folderName).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    const QByteArray folderPath = QFile::encodeName(folderName);
    if (::mkdir(folderPath.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    Fd folder{::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0)
        return false;

    const QByteArray target = QFile::encodeName(name + QStringLiteral(".png"));
    // A name of our own choosing that nothing else uses: O_EXCL refuses anything already there,
    // a link included.
    QByteArray temporary;
    Fd file;
    for (int attempt = 0; attempt < 8 && file.fd < 0; ++attempt) {
        temporary = "." + target + "."
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        file.fd = ::openat(folder.fd, temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file.fd < 0 && errno != EEXIST)
            return false;
    }
    if (file.fd < 0)
        return false;
    const bool written = writeAll(file.fd, png);
    const bool closed = ::close(std::exchange(file.fd, -1)) == 0;
    // Renaming into place replaces whatever has the name, a link too, and never follows it.
    if (!written || !closed
        || ::renameat(folder.fd, temporary.constData(), folder.fd, target.constData()) != 0) {
        ::unlinkat(folder.fd, temporary.constData(), 0);
        return false;
    }
    return true;
}
