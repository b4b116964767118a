#include "app/tray_icon_image.h"
#include "library/resource_locator.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {
// Pixels of at least this opacity count as seen.
constexpr int opaque = 200;

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) >= opaque;
    return count;
}

// Pixels close to the artwork's teal (32, 128, 140).
int artworkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += qAlpha(pixel) >= opaque && qAbs(qRed(pixel) - 32) < 24
                && qAbs(qGreen(pixel) - 128) < 24 && qAbs(qBlue(pixel) - 140) < 24;
        }
    return count;
}

// Runs a function with stderr sent to a file, and returns what was written.
template <typename Function>
QByteArray capturingStderr(Function function)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "capture failed";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    function();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}
} // namespace

class TestTrayIconImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shippedArtworkAtBothSizes();
    void missingArtworkGivesVisibleStandInAndOneLine();
};

void TestTrayIconImage::shippedArtworkAtBothSizes()
{
    const QIcon icon = trayIconImage(ResourceLocator(QStringLiteral(SOLVANE_SOURCE_RESOURCES)));
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(22, 22), QSize(44, 44)}));
    for (const int size : {22, 44}) {
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // The artwork's own colour, well covered: not a blank square, not a scaled 22-px copy.
        QVERIFY2(artworkPixels(image) > size * size / 4, qPrintable(QString::number(size)));
    }
}

void TestTrayIconImage::missingArtworkGivesVisibleStandInAndOneLine()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QIcon first;
    QIcon second;
    const QByteArray said = capturingStderr([&] {
        first = trayIconImage(ResourceLocator(empty.path()));
        second = trayIconImage(ResourceLocator(empty.path()));
    });
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.contains("MenuBarIcon.png"), said.constData());
    for (const QIcon &icon : {first, second})
        for (const int size : {22, 44}) {
            const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
            QCOMPARE(image.width(), size);
            QVERIFY(opaquePixels(image) > size * size / 3);
        }
}

QTEST_MAIN(TestTrayIconImage)
#include "tst_tray_icon_image.moc"
