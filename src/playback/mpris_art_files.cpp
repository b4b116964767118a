#include "playback/mpris_art_files.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

QString MprisArtFiles::defaultFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/solvane/covers");
}

MprisArtFiles::MprisArtFiles(QString folder) : m_folder(std::move(folder)) {}

QString MprisArtFiles::fileUrl(const QString &name, const QImage &image)
{
    const auto known = m_urls.constFind(name);
    if (known != m_urls.constEnd())
        return *known;

    QString url;
    // Names come from the cover loader; anything that could leave the folder is refused.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!m_folder.isEmpty() && safeName.match(name).hasMatch() && !image.isNull()
        && QDir().mkpath(m_folder)) {
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        // Written beside and renamed into place, so a client never reads half a file.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit())
            url = QUrl::fromLocalFile(path).toString();
    }
    m_urls.insert(name, url);
    return url;
}
