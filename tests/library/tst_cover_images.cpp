#include "library/cover_images.h"
#include "library/resource_locator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>
#include <QtEndian>

#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

// The cover cache lives for the whole process, so every test uses a mood and index of its own.
class TestCoverImages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void names_data();
    void names();
    void cacheHitDoesNotTouchFile();
    void concurrentFirstUseGivesOneImage();
    void missingFolderOrFileIsAskedAgain();
    void unreadableFileIsNotCached();
    void largeCoverIsScaledDown();
    void smallImageIsNotScaledUp();
    void exifOrientationIsApplied();
    void decompressionBombIsRefused();
    void failedDecodeIsRememberedUntilFileChanges_data();
    void failedDecodeIsRememberedUntilFileChanges();
    void cacheKeepsAboutTwoModes();

private:
    QString writeCover(const QString &name, const QImage &image);
    std::unique_ptr<QTemporaryDir> m_root;
};

namespace {
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Noise compresses badly, so a PNG of it is large enough for its truncation to cut pixel data.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Counts the times a file is opened (inotify sees opens; a stat or access check is not one).
// Closes are watched too: inotify merges an event into an identical one still unread.
class OpenCounter
{
public:
    explicit OpenCounter(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~OpenCounter() { ::close(m_fd); }
    bool isValid() const { return m_fd >= 0; }
    int opens()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->mask & IN_OPEN)
                    ++m_opens;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    int m_opens = 0;
};

// Whatever this process writes to stderr (fd 2) while it lives, libraries' own lines included.
class StderrCapture
{
public:
    StderrCapture() : m_saved(::dup(2)), m_file(std::tmpfile())
    {
        std::fflush(stderr);
        ::dup2(fileno(m_file), 2);
    }
    ~StderrCapture() { release(); std::fclose(m_file); }
    QByteArray release()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
        }
        std::rewind(m_file);
        QByteArray text;
        char chunk[512];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0)
            text.append(chunk, qsizetype(n));
        return text;
    }

private:
    int m_saved;
    std::FILE *m_file;
};

bool isNear(QRgb pixel, QColor expected)
{
    return qAbs(qRed(pixel) - expected.red()) < 40 && qAbs(qGreen(pixel) - expected.green()) < 40
        && qAbs(qBlue(pixel) - expected.blue()) < 40;
}
} // namespace

void TestCoverImages::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    ResourceLocator::setMain(ResourceLocator(m_root->path()));
}

QString TestCoverImages::writeCover(const QString &name, const QImage &image)
{
    QDir(m_root->path()).mkpath(QStringLiteral("CoverImages"));
    const QString path = m_root->filePath(QStringLiteral("CoverImages/%1.png").arg(name));
    if (!image.save(path, "PNG"))
        return {};
    return path;
}

void TestCoverImages::names_data()
{
    QTest::addColumn<Mood>("mood");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("focus 3") << Mood::focus << qint64(3) << "focus-03";
    QTest::newRow("tempo 10") << Mood::tempo << qint64(10) << "tempo-10";
    QTest::newRow("tempo 16 shares 10") << Mood::tempo << qint64(16) << "tempo-10";
    QTest::newRow("relaxation 0") << Mood::relaxation << qint64(0) << "relaxation-01";
    QTest::newRow("relaxation negative") << Mood::relaxation << qint64(-7) << "relaxation-01";
    QTest::newRow("creative 1") << Mood::creative << qint64(1) << "creative-01";
    QTest::newRow("largest index") << Mood::creative << std::numeric_limits<qint64>::max()
                                   << "creative-10";
    QTest::newRow("smallest index") << Mood::focus << std::numeric_limits<qint64>::min()
                                    << "focus-01";
}

void TestCoverImages::names()
{
    QFETCH(Mood, mood);
    QFETCH(qint64, index);
    QFETCH(QString, name);
    QCOMPARE(coverImageName(mood, index), name);
}

void TestCoverImages::cacheHitDoesNotTouchFile()
{
    const QString path = writeCover(QStringLiteral("focus-10"), solid(40, 20, Qt::red));
    QVERIFY(!path.isEmpty());
    const std::optional<QImage> first = coverImage(Mood::focus, 10);
    QVERIFY(first);
    QCOMPARE(first->size(), QSize(40, 20));

    // Replaced and then removed: a cached cover is neither read nor decoded again.
    QVERIFY(solid(10, 10, Qt::blue).save(path, "PNG"));
    const std::optional<QImage> again = coverImage(Mood::focus, 16);
    QVERIFY(QFile::remove(path));
    const std::optional<QImage> afterRemoval = coverImage(Mood::focus, 12);
    QVERIFY(again && afterRemoval);
    QCOMPARE(again->cacheKey(), first->cacheKey());
    QCOMPARE(afterRemoval->cacheKey(), first->cacheKey());
}

void TestCoverImages::concurrentFirstUseGivesOneImage()
{
    QVERIFY(!writeCover(QStringLiteral("creative-09"), solid(300, 200, Qt::green)).isEmpty());
    std::vector<qint64> keys(8, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < keys.size(); ++i)
        threads.emplace_back([&keys, i] {
            if (const std::optional<QImage> image = coverImage(Mood::creative, 9))
                keys[i] = image->cacheKey();
        });
    for (std::thread &thread : threads)
        thread.join();
    const std::optional<QImage> cached = coverImage(Mood::creative, 9);
    QVERIFY(cached);
    for (qint64 key : keys)
        QCOMPARE(key, cached->cacheKey());
}

void TestCoverImages::missingFolderOrFileIsAskedAgain()
{
    QVERIFY(!coverImage(Mood::tempo, 2)); // no CoverImages folder at all
    QVERIFY(!writeCover(QStringLiteral("tempo-03"), solid(8, 8, Qt::green)).isEmpty());
    QVERIFY(!coverImage(Mood::tempo, 2)); // folder, but not this file
    QVERIFY(!writeCover(QStringLiteral("tempo-02"), solid(8, 8, Qt::green)).isEmpty());
    const std::optional<QImage> found = coverImage(Mood::tempo, 2);
    QVERIFY(found);
    QCOMPARE(found->size(), QSize(8, 8));
}

void TestCoverImages::unreadableFileIsNotCached()
{
    const QString path = writeCover(QStringLiteral("creative-04"), solid(8, 8, Qt::green));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not an image at all");
    file.close();
    QVERIFY(!coverImage(Mood::creative, 4));
    QVERIFY(solid(6, 3, Qt::green).save(path, "PNG"));
    const std::optional<QImage> found = coverImage(Mood::creative, 4);
    QVERIFY(found);
    QCOMPARE(found->size(), QSize(6, 3));
}

void TestCoverImages::largeCoverIsScaledDown()
{
    QImage big = solid(4000, 2000, Qt::red);
    const QString path = writeCover(QStringLiteral("relaxation-05"), big);
    QVERIFY(!path.isEmpty());
    // Too big to decode where it is asked for: a worker decodes it, and a later request has it.
    QVERIFY(!coverImage(Mood::relaxation, 5));
    QThreadPool::globalInstance()->waitForDone();
    const std::optional<QImage> cover = coverImage(Mood::relaxation, 5);
    QVERIFY(cover);
    QCOMPARE(cover->size(), QSize(1600, 800));
    QVERIFY(isNear(cover->pixel(800, 400), Qt::red));

    // Bigger at its own size than the reader lets a whole decode allocate: scaled, it still
    // comes through (as a 7999 x 7999 cover does under the default limit).
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(16);
    QVERIFY(!writeCover(QStringLiteral("relaxation-04"), solid(2400, 2000, Qt::blue)).isEmpty());
    QVERIFY(!coverImage(Mood::relaxation, 4));
    QThreadPool::globalInstance()->waitForDone();
    const std::optional<QImage> limited = coverImage(Mood::relaxation, 4);
    QImageReader::setAllocationLimit(limit);
    QVERIFY(limited);
    QCOMPARE(limited->size(), QSize(1600, 1333));

    // Portrait, and a bound that is not a whole number.
    QVERIFY(solid(1000, 3000, Qt::blue).save(path, "PNG"));
    const std::optional<QImage> tall = makeThumbnail(path, 299.6);
    QVERIFY(tall);
    QCOMPARE(tall->size(), QSize(100, 300));
}

void TestCoverImages::smallImageIsNotScaledUp()
{
    const QString path = writeCover(QStringLiteral("focus-06"), solid(40, 20, Qt::red));
    const std::optional<QImage> image = makeThumbnail(path, 1600);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(40, 20));
    QVERIFY(!makeThumbnail(m_root->filePath(QStringLiteral("absent.png")), 1600));
}

void TestCoverImages::exifOrientationIsApplied()
{
    // Left half red, right half blue, tagged "rotate 90° clockwise to display".
    QImage source = solid(40, 20, Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            source.setPixel(x, y, QColor(Qt::red).rgb());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&buffer, "JPEG", 95));
    QVERIFY(jpeg.startsWith("\xff\xd8"));

    // APP1 "Exif", big-endian TIFF with one IFD entry: Orientation (0x0112) SHORT 1 = 6.
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" "0001" "011200030000000100060000"
                                          "00000000");
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    const quint16 length = quint16(app1.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
    jpeg.insert(2, segment);

    const QString path = m_root->filePath(QStringLiteral("rotated.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();

    const std::optional<QImage> image = makeThumbnail(path, 1600);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(20, 40));
    // Turned clockwise, the left (red) half is now on top.
    QVERIFY(isNear(image->pixel(10, 5), Qt::red));
    QVERIFY(isNear(image->pixel(10, 34), Qt::blue));
}

void TestCoverImages::decompressionBombIsRefused()
{
    // A real small PNG whose header claims 60000 x 60000 pixels (3.6 gigapixels).
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(solid(16, 16, Qt::red).save(&buffer, "PNG"));
    const int ihdr = png.indexOf("IHDR");
    QVERIFY(ihdr > 0);
    qToBigEndian<quint32>(60000, png.data() + ihdr + 4);
    qToBigEndian<quint32>(60000, png.data() + ihdr + 8);
    qToBigEndian<quint32>(crc32(png.mid(ihdr, 4 + 13)), png.data() + ihdr + 4 + 13);

    const QString path = writeCover(QStringLiteral("tempo-07"), QImage(1, 1, QImage::Format_RGB32));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(png);
    file.close();
    QImageReader probe(path);
    QCOMPARE(probe.size(), QSize(60000, 60000));

    QVERIFY(!makeThumbnail(path, 1600));
    QVERIFY(!coverImage(Mood::tempo, 7));
}

void TestCoverImages::failedDecodeIsRememberedUntilFileChanges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size"); // of the image before it is damaged
    QTest::newRow("truncated PNG") << "truncated" << 600;
    QTest::newRow("truncated large PNG") << "truncated" << 2400;
    QTest::newRow("flipped byte in PNG") << "flipped" << 600;
    QTest::newRow("not an image") << "text" << 0;
}

void TestCoverImages::failedDecodeIsRememberedUntilFileChanges()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    static int round = 0;
    const Mood mood = Mood::relaxation;
    const qint64 index = 6 + round++;
    const QString name = coverImageName(mood, index);
    const QString path = writeCover(name, size ? noise(size, size) : solid(4, 4, Qt::red));
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    if (kind == "truncated")
        bytes.truncate(bytes.size() / 2);
    else if (kind == "flipped")
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
    else
        bytes = "not an image at all";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    OpenCounter counter(path);
    QVERIFY(counter.isValid());
    StderrCapture stderrCapture;
    QVERIFY(!coverImage(mood, index));
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!coverImage(mood, index));
    const int opensForFirstDecode = counter.opens();
    QVERIFY(opensForFirstDecode > 0);
    // The refresh asks twice a second; the same file is not opened, let alone decoded, again.
    for (int i = 0; i < 20; ++i)
        QVERIFY(!coverImage(mood, index));
    QThreadPool::globalInstance()->waitForDone();
    const QByteArray printed = stderrCapture.release();
    QVERIFY2(printed.isEmpty(), printed.constData());
    QCOMPARE(counter.opens(), opensForFirstDecode);

    // Fixed: the file changed, so it is decoded again.
    QVERIFY(solid(size ? size : 8, 5, Qt::green).save(path, "PNG"));
    std::optional<QImage> fixed = coverImage(mood, index);
    if (!fixed) {
        QThreadPool::globalInstance()->waitForDone();
        fixed = coverImage(mood, index);
    }
    QVERIFY(fixed);
    QVERIFY(isNear(fixed->pixel(0, 0), Qt::green));
}

void TestCoverImages::cacheKeepsAboutTwoModes()
{
    // Runs last: it fills the process-wide cache. Forty covers like the shipped ones (768 x 768
    // with a palette), all shown once in order; the most recent twenty stay, the oldest has to
    // be read again.
    const QList<Mood> moods{Mood::relaxation, Mood::focus, Mood::creative, Mood::tempo};
    QStringList paths;
    for (Mood mood : moods)
        for (int n = 1; n <= 10; ++n) {
            QImage cover(768, 768, QImage::Format_Indexed8);
            cover.setColorTable({qRgb(n * 20, 0, 0), qRgb(0, 0, 255)});
            cover.fill(0);
            paths.append(writeCover(coverImageName(mood, n), cover));
        }
    std::vector<std::unique_ptr<OpenCounter>> counters;
    for (const QString &path : paths)
        counters.push_back(std::make_unique<OpenCounter>(path));
    for (Mood mood : moods)
        for (int n = 1; n <= 10; ++n)
            QVERIFY(coverImage(mood, n));
    std::vector<int> opensAfterFirstPass;
    for (auto &counter : counters)
        opensAfterFirstPass.push_back(counter->opens());
    for (Mood mood : {Mood::creative, Mood::tempo})
        for (int n = 1; n <= 10; ++n)
            QVERIFY(coverImage(mood, n));
    for (size_t i = 20; i < counters.size(); ++i)
        QCOMPARE(counters[i]->opens(), opensAfterFirstPass[i]);
    QVERIFY(coverImage(Mood::relaxation, 1));
    QVERIFY(counters[0]->opens() > opensAfterFirstPass[0]);
}

QTEST_GUILESS_MAIN(TestCoverImages)
#include "tst_cover_images.moc"
