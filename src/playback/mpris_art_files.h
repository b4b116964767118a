#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>

// Desktop clients read cover art from a file, not from the bus: each cover is written once per
// process as <cache>/solvane/covers/<name>.png and then named by its file:// URL.
//
// Nothing is written through a symbolic link: the covers folder is opened without following
// one (a folder that is itself a link is refused), and each file is written under a fresh
// temporary name in it and renamed into place, which replaces a link planted at the name rather
// than writing to its target. A file or folder removed while the process runs is written again
// before its URL is handed out.
//
// Encoding a big cover takes long enough to stall whoever asks (most of a second for 1600 x 1600
// pixels of a photograph), so covers above about a megapixel are written on a worker thread:
// until that is done their URL is empty, and the first request after it gets the URL.
class MprisArtFiles
{
public:
    // The folder under the user's cache location; empty when there is none.
    static QString defaultFolder();

    explicit MprisArtFiles(QString folder = defaultFolder());

    // The URL of the cover written under name, writing it the first time (and again when the
    // file has gone); empty when it cannot be written, or while a big cover is being written.
    // A failed write is not retried for that name, so a full disk costs one attempt.
    QString fileUrl(const QString &name, const QImage &image);

private:
    // The outcome of writes on worker threads, by name; shared with the workers.
    struct Writes
    {
        QMutex mutex;
        QHash<QString, bool> finished;
    };

    static bool write(const QString &folder, const QString &name, const QImage &image);
    bool isInPlace(const QString &name) const;
    QString urlFor(const QString &name) const;

    QString m_folder;
    QHash<QString, QString> m_urls;
    QSet<QString> m_writing;
    std::shared_ptr<Writes> m_writes = std::make_shared<Writes>();
};
