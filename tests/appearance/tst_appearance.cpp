#include "appearance/monochrome_progress_style.h"
#include "appearance/app_palette.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

Q_DECLARE_METATYPE(ColorScheme)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

using ColorMember = QColor AppPalette::*;

ColorMember member(const QByteArray &name)
{
    static const QHash<QByteArray, ColorMember> members{
        {"canvas", &AppPalette::canvas},
        {"elevatedCanvas", &AppPalette::elevatedCanvas},
        {"primaryText", &AppPalette::primaryText},
        {"secondaryText", &AppPalette::secondaryText},
        {"glassFill", &AppPalette::glassFill},
        {"glassStroke", &AppPalette::glassStroke},
        {"panelFill", &AppPalette::panelFill},
        {"heroFill", &AppPalette::heroFill},
        {"quoteFill", &AppPalette::quoteFill},
        {"shadow", &AppPalette::shadow},
        {"noiseColor", &AppPalette::noiseColor},
        {"lightOverlay", &AppPalette::lightOverlay},
        {"strongOverlay", &AppPalette::strongOverlay},
    };
    return members.value(name);
}

bool sameColor(const QColor &a, const QColor &b)
{
    auto near = [](double x, double y) { return std::abs(x - y) < 1e-4; };
    // Plain sRGB, as the drawing layer takes it.
    return a == a.toRgb() && near(a.redF(), b.redF()) && near(a.greenF(), b.greenF())
        && near(a.blueF(), b.blueF()) && near(a.alphaF(), b.alphaF());
}

QColor rgb(int r, int g, int b) { return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f); }
QColor white(float a) { return QColor::fromRgbF(1, 1, 1, a); }
QColor black(float a) { return QColor::fromRgbF(0, 0, 0, a); }

// A style's drawing at twice the logical resolution, as on a HiDPI screen.
QImage drawBar(const QColor &tint, std::optional<double> fraction, QSizeF area = {278, 4})
{
    QImage image((area * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MonochromeProgressStyle(tint).paint(&painter, QRectF(QPointF(), area), fraction);
    painter.end();
    return image;
}

// Alpha of the image at a logical point.
double alphaAt(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x * 2), int(y * 2)).alphaF();
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void palette_data();
    void palette();
    void paletteCoincidences();
    void fillWidth_data();
    void fillWidth();
    void trackIsTintAtFourteenPercent();
    void drawnBar();
    void narrowFillIsRoundedToItsOwnWidth();
};

void TestAppearance::palette_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    QTest::newRow("canvas") << QByteArray("canvas") << rgb(246, 243, 237) << rgb(13, 16, 21);
    QTest::newRow("elevatedCanvas") << QByteArray("elevatedCanvas") << rgb(245, 241, 234) << rgb(18, 23, 34);
    QTest::newRow("primaryText") << QByteArray("primaryText") << rgb(18, 19, 23) << white(0.96f);
    QTest::newRow("secondaryText") << QByteArray("secondaryText") << rgb(98, 101, 108) << white(0.66f);
    QTest::newRow("glassFill") << QByteArray("glassFill") << white(0.56f) << white(0.06f);
    QTest::newRow("glassStroke") << QByteArray("glassStroke") << white(0.78f) << white(0.1f);
    QTest::newRow("panelFill") << QByteArray("panelFill") << white(0.52f) << black(0.18f);
    QTest::newRow("heroFill") << QByteArray("heroFill") << white(0.52f) << black(0.22f);
    QTest::newRow("quoteFill") << QByteArray("quoteFill") << white(0.72f) << white(0.05f);
    QTest::newRow("shadow") << QByteArray("shadow") << black(0.1f) << black(0.28f);
    QTest::newRow("noiseColor") << QByteArray("noiseColor") << black(1) << white(1);
    QTest::newRow("lightOverlay") << QByteArray("lightOverlay") << white(0.12f) << white(0.05f);
    QTest::newRow("strongOverlay") << QByteArray("strongOverlay") << black(0.14f) << black(0.26f);
}

void TestAppearance::palette()
{
    QFETCH(QByteArray, name);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    const ColorMember color = member(name);
    QVERIFY(color);
    const QColor gotLight = AppPalette(ColorScheme::light).*color;
    const QColor gotDark = AppPalette(ColorScheme::dark).*color;
    QVERIFY2(sameColor(gotLight, light), qPrintable(gotLight.name(QColor::HexArgb)));
    QVERIFY2(sameColor(gotDark, dark), qPrintable(gotDark.name(QColor::HexArgb)));
}

void TestAppearance::paletteCoincidences()
{
    const AppPalette light(ColorScheme::light);
    const AppPalette dark(ColorScheme::dark);
    QCOMPARE(light.panelFill, light.heroFill);
    QVERIFY(dark.panelFill != dark.heroFill);
    QCOMPARE(dark.quoteFill, dark.lightOverlay);
    QCOMPARE(light.primaryText.alphaF(), 1.0f);
    QCOMPARE(light.secondaryText.alphaF(), 1.0f);
    QVERIFY(dark.primaryText.alphaF() < 1.0f);
    QVERIFY(dark.secondaryText.alphaF() < 1.0f);
}

void TestAppearance::fillWidth_data()
{
    QTest::addColumn<std::optional<double>>("fraction");
    QTest::addColumn<double>("width");
    QTest::newRow("indeterminate") << std::optional<double>() << 0.0;
    QTest::newRow("zero") << std::optional<double>(0.0) << 0.0;
    QTest::newRow("half") << std::optional<double>(0.5) << 139.0;
    QTest::newRow("full") << std::optional<double>(1.0) << 278.0;
    QTest::newRow("negative") << std::optional<double>(-0.25) << 0.0;
    QTest::newRow("beyond the end is not clamped") << std::optional<double>(1.5) << 417.0;
    QTest::newRow("not a number") << std::optional<double>(std::numeric_limits<double>::quiet_NaN()) << 0.0;
}

void TestAppearance::fillWidth()
{
    QFETCH(std::optional<double>, fraction);
    QFETCH(double, width);
    QCOMPARE(MonochromeProgressStyle::fillWidth(278, fraction), width);
}

void TestAppearance::trackIsTintAtFourteenPercent()
{
    QCOMPARE(MonochromeProgressStyle(black(1)).trackColor(), black(0.14f));
    QCOMPARE(MonochromeProgressStyle(white(1)).trackColor(), white(0.14f));
    // The tint's own opacity is multiplied, not replaced.
    QVERIFY(std::abs(MonochromeProgressStyle(white(0.5f)).trackColor().alphaF() - 0.07) < 1e-4);
}

void TestAppearance::drawnBar()
{
    const QImage empty = drawBar(black(1), std::nullopt);
    QVERIFY(std::abs(alphaAt(empty, 10, 2) - 0.14) < 0.01);
    QVERIFY(std::abs(alphaAt(empty, 270, 2) - 0.14) < 0.01);
    QCOMPARE(drawBar(black(1), 0.0), empty);

    const QImage half = drawBar(black(1), 0.5);
    QCOMPARE(alphaAt(half, 10, 2), 1.0);
    QCOMPARE(alphaAt(half, 137.5, 2), 1.0);
    QVERIFY(std::abs(alphaAt(half, 139.5, 2) - 0.14) < 0.01);
    // Capsule ends: the corner pixels of the fill's start are only partly covered.
    QVERIFY(alphaAt(half, 0, 0) < 0.5);

    const QImage full = drawBar(white(1), 1.0);
    QCOMPARE(alphaAt(full, 2, 2), 1.0);
    QCOMPARE(alphaAt(full, 276, 2), 1.0);
    QCOMPARE(full.pixelColor(552, 4).red(), 255);
}

void TestAppearance::narrowFillIsRoundedToItsOwnWidth()
{
    // 2 of 278 points, narrower than the 4-point height: still drawn, as a capsule of its own
    // width, with the faint track right after it.
    const QImage image = drawBar(black(1), 2.0 / 278);
    QCOMPARE(alphaAt(image, 0.5, 1.5), 1.0);
    QCOMPARE(alphaAt(image, 1.0, 2.0), 1.0);
    QVERIFY(alphaAt(image, 0, 0) < 0.5);
    QVERIFY(std::abs(alphaAt(image, 3, 2) - 0.14) < 0.01);
}

QTEST_GUILESS_MAIN(TestAppearance)
#include "tst_appearance.moc"
