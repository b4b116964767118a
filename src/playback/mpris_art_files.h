#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// Desktop clients read cover art from a file, not from the bus: each cover is written once per
// process as <cache>/solvane/covers/<name>.png and then named by its file:// URL.
class MprisArtFiles
{
public:
    // The folder under the user's cache location; empty when there is none.
    static QString defaultFolder();

    explicit MprisArtFiles(QString folder = defaultFolder());

    // The URL of the cover written under name, writing it the first time; empty when it cannot
    // be written. A failed write is not retried for that name, so a full disk costs one attempt.
    QString fileUrl(const QString &name, const QImage &image);

private:
    QString m_folder;
    QHash<QString, QString> m_urls;
};
