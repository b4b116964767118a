// The cover files handed to the desktop: never written through a link, and written again when
// they have gone.
#include "playback/mpris_art_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

namespace {
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestMprisArtFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void linkAtTheFileIsReplacedNotFollowed_data();
    void linkAtTheFileIsReplacedNotFollowed();
    void folderThatIsALinkIsRefused();
    void removedFolderIsMadeAgainBeforeTheUrl();
    void bigCoverIsWrittenByAWorker();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_covers;
    QString m_outside;
};

void TestMprisArtFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The folders above the covers folder may be links; that is not refused.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("real-cache")));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("real-cache")),
                        m_dir->filePath(QStringLiteral("cache"))));
    m_covers = m_dir->filePath(QStringLiteral("cache/solvane/covers"));
    m_outside = m_dir->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(m_outside));
}

void TestMprisArtFiles::linkAtTheFileIsReplacedNotFollowed_data()
{
    QTest::addColumn<bool>("afterFirstWrite");
    QTest::newRow("planted before the first write") << false;
    QTest::newRow("planted after it") << true;
}

void TestMprisArtFiles::linkAtTheFileIsReplacedNotFollowed()
{
    QFETCH(bool, afterFirstWrite);
    MprisArtFiles files(m_covers);
    const QString cover = QDir(m_covers).filePath(QStringLiteral("focus-01.png"));
    const QString victim = QDir(m_outside).filePath(QStringLiteral("victim"));
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("precious");
    victimFile.close();

    if (afterFirstWrite) {
        QVERIFY(!files.fileUrl(QStringLiteral("focus-01"), solid(5, 4, Qt::red)).isEmpty());
        QVERIFY(QFile::remove(cover));
    } else {
        QVERIFY(QDir().mkpath(m_covers));
    }
    QVERIFY(QFile::link(victim, cover));

    const QString url = files.fileUrl(QStringLiteral("focus-01"), solid(5, 4, Qt::red));
    QCOMPARE(url, QUrl::fromLocalFile(cover).toString());
    QCOMPARE(contents(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo(cover).isSymLink());
    QCOMPARE(QImage(cover).size(), QSize(5, 4));
    // Nothing is left behind under a temporary name.
    QCOMPARE(QDir(m_covers).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("focus-01.png")});
}

void TestMprisArtFiles::folderThatIsALinkIsRefused()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_covers).absolutePath()));
    QVERIFY(QFile::link(m_outside, m_covers));
    MprisArtFiles files(m_covers);
    QCOMPARE(files.fileUrl(QStringLiteral("tempo-02"), solid(3, 3, Qt::blue)), QString());
    QCOMPARE(QDir(m_outside).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void TestMprisArtFiles::removedFolderIsMadeAgainBeforeTheUrl()
{
    MprisArtFiles files(m_covers);
    const QString url = files.fileUrl(QStringLiteral("creative-03"), solid(7, 2, Qt::green));
    QVERIFY(!url.isEmpty());
    const QString path = QUrl(url).toLocalFile();
    QCOMPARE(QImage(path).size(), QSize(7, 2));

    // The user clears the cache while the player runs.
    QVERIFY(QDir(QFileInfo(m_covers).absolutePath()).removeRecursively());
    QCOMPARE(files.fileUrl(QStringLiteral("creative-03"), solid(7, 2, Qt::green)), url);
    QCOMPARE(QImage(path).size(), QSize(7, 2));
}

void TestMprisArtFiles::bigCoverIsWrittenByAWorker()
{
    MprisArtFiles files(m_covers);
    const QImage big = solid(1600, 1200, Qt::red);
    // Not yet: the caller is not kept waiting while it is encoded.
    QCOMPARE(files.fileUrl(QStringLiteral("relaxation-04"), big), QString());
    QThreadPool::globalInstance()->waitForDone();
    const QString url = files.fileUrl(QStringLiteral("relaxation-04"), big);
    QVERIFY(!url.isEmpty());
    QCOMPARE(QImage(QUrl(url).toLocalFile()).size(), QSize(1600, 1200));
    QCOMPARE(files.fileUrl(QStringLiteral("relaxation-04"), big), url);

    // Gone again: written again by a worker, and then handed out again.
    QVERIFY(QFile::remove(QUrl(url).toLocalFile()));
    QCOMPARE(files.fileUrl(QStringLiteral("relaxation-04"), big), QString());
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(files.fileUrl(QStringLiteral("relaxation-04"), big), url);
    QCOMPARE(QImage(QUrl(url).toLocalFile()).size(), QSize(1600, 1200));
}

QTEST_GUILESS_MAIN(TestMprisArtFiles)
#include "tst_mpris_art_files.moc"
