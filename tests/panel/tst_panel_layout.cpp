// Geometry and colours of the panel, measured on the real widgets and on images they render.
#include "playback_fakes.h"

#include "localization/app_localization.h"
#include "panel/footer_card.h"
#include "panel/panel_view.h"
#include "panel/mode_button.h"
#include "panel/mode_selector_row.h"
#include "panel/now_playing_card.h"
#include "panel/quit_button.h"
#include "panel/transport_button.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(ColorScheme)

namespace {

constexpr qreal ratio = 2;

QImage renderAtRatio(QWidget *widget)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The device pixel under a logical point.
QColor sample(const QImage &image, QPointF logical)
{
    return image.pixelColor(int(std::floor(logical.x() * ratio)), int(std::floor(logical.y() * ratio)));
}

// Grey level of white or black at an opacity laid over an opaque grey.
double over(double level, double opacity, double below)
{
    return level * opacity + below * (1 - opacity);
}

bool isGrey(const QColor &color, double expected, int tolerance = 3)
{
    return color.alpha() == 255 && std::abs(color.red() - expected) <= tolerance
        && std::abs(color.green() - expected) <= tolerance
        && std::abs(color.blue() - expected) <= tolerance;
}

#define QVERIFY_GREY(color, expected)                                                             \
    QVERIFY2(isGrey(color, expected),                                                             \
             qPrintable(QStringLiteral("%1, expected grey %2").arg((color).name(QColor::HexArgb)) \
                            .arg(expected)))

} // namespace

class TestPanelLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void frameGeometry();
    void modeRowCells();
    void wideRowCapsDiscs();
    void nowPlayingCardLayout();
    void quitControlAtRightEdge();
    void colors_data();
    void colors();
    void schemeSwitchRepaints();
    void progressBarColors_data();
    void progressBarColors();

private:
    std::unique_ptr<FakePlaybackRig> m_rig;
    std::unique_ptr<AppLocalization> m_localization;
    std::unique_ptr<PanelView> m_panel;
};

void TestPanelLayout::init()
{
    m_rig = std::make_unique<FakePlaybackRig>();
    m_localization = std::make_unique<AppLocalization>(LocalizationSources{});
    m_localization->setLanguageOption(AppLanguageOption::english);
    m_panel = std::make_unique<PanelView>(m_rig->controller.get(), m_localization.get());
    QCoreApplication::processEvents();
}

void TestPanelLayout::cleanup()
{
    m_panel.reset();
    m_localization.reset();
    m_rig.reset();
}

void TestPanelLayout::frameGeometry()
{
    PanelView &panel = *m_panel;
    QCOMPARE(panel.width(), 338);
    QCOMPARE(panel.sizeHint().width(), 338);
    QCOMPARE(panel.size(), panel.sizeHint());

    // Top to bottom: margin, row, gap, card, gap, footer, margin; each section 306 wide.
    const QRect row = panel.modeSelector()->geometry();
    const QRect card = panel.nowPlayingCard()->geometry();
    const QRect footer = panel.footerCard()->geometry();
    QCOMPARE(row, QRect(16, 16, 306, 84));
    QCOMPARE(card.left(), 16);
    QCOMPARE(card.width(), 306);
    QCOMPARE(card.top(), row.bottom() + 1 + 18);
    QCOMPARE(footer.left(), 16);
    QCOMPARE(footer.width(), 306);
    QCOMPARE(footer.top(), card.bottom() + 1 + 18);
    QCOMPARE(panel.height(), footer.bottom() + 1 + 16);

    // The same size in every state.
    const QSize idle = panel.size();
    m_rig->controller->selectMood(Mood::focus);
    QCoreApplication::processEvents();
    QCOMPARE(panel.size(), idle);
}

void TestPanelLayout::modeRowCells()
{
    ModeSelectorRow *row = m_panel->modeSelector();
    const QList<ModeButton *> &buttons = row->buttons();
    QCOMPARE(buttons.size(), 4);
    const QList<Mood> order{Mood::focus, Mood::tempo, Mood::creative, Mood::relaxation};
    const QStringList titles{"Focus", "Tempo", "Create", "Relax"};
    const QStringList symbols{"scope", "metronome", "sparkles", "wind"};
    for (int i = 0; i < 4; ++i) {
        const QRectF cell = row->cellRect(i);
        QCOMPARE(cell, QRectF(i * (67.5 + 12), 0, 67.5, 84));
        QCOMPARE(buttons[i]->mood(), order[i]);
        QCOMPARE(buttons[i]->discRect().size(), QSizeF(67.5, 67.5));
        QCOMPARE(buttons[i]->discRect().translated(buttons[i]->pos()).center(), cell.center());
        // The whole cell is the click target.
        QVERIFY(QRectF(buttons[i]->geometry()).contains(cell));
        QCOMPARE(buttons[i]->accessibleName(), titles[i]);
        QCOMPARE(buttons[i]->currentSymbolName(), symbols[i]);
    }
}

void TestPanelLayout::wideRowCapsDiscs()
{
    ModeSelectorRow row(m_rig->controller.get(), m_localization.get());
    row.resize(420, 84);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    const qreal cellWidth = (420 - 36) / 4.0;
    for (int i = 0; i < 4; ++i) {
        ModeButton *button = row.buttons()[i];
        QCOMPARE(row.cellRect(i).width(), cellWidth);
        const QRectF disc = button->discRect().translated(button->pos());
        QCOMPARE(disc.size(), QSizeF(72, 72));
        QCOMPARE(disc.center(), row.cellRect(i).center());
    }
}

void TestPanelLayout::nowPlayingCardLayout()
{
    NowPlayingCard *card = m_panel->nowPlayingCard();
    QCOMPARE(card->progressBarRect().size(), QSizeF(278, 4));
    QCOMPARE(card->progressBarRect().left(), 14.0);
    const QRectF title = card->titleRect();
    QCOMPARE(title.left(), 14.0);
    QCOMPARE(title.top(), card->progressBarRect().bottom() + 10);

    // Three 34-point discs 10 apart, 10 below the title, 14 above the card's bottom edge.
    const QList<TransportButton *> transport{card->previousButton(), card->playPauseButton(),
                                             card->nextButton()};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(transport[i]->size(), QSize(34, 34));
        QCOMPARE(transport[i]->x(), 14 + i * 44);
        QCOMPARE(transport[i]->y(), transport[0]->y());
    }
    QVERIFY(transport[0]->y() >= title.bottom() + 10 - 1);
    QCOMPARE(transport[0]->geometry().bottom() + 1 + 14, card->height());
    QCOMPARE(transport[0]->accessibleName(), "Previous");
    QCOMPARE(transport[1]->accessibleName(), "Play");
    QCOMPARE(transport[2]->accessibleName(), "Next");
    QCOMPARE(transport[1]->currentSymbolName(), "play.fill");
}

void TestPanelLayout::quitControlAtRightEdge()
{
    FooterCard *footer = m_panel->footerCard();
    QuitButton *quit = footer->quitButton();
    QCOMPARE(quit->accessibleName(), "Quit");
    // The label's right edge is at the inset; the widget is a little larger, for its focus ring.
    const auto labelRight = [&] { return quit->mapTo(footer, quit->labelRect().topRight()).x(); };
    QCOMPARE(labelRight(), footer->width() - 14);
    const qreal advance = QFontMetricsF(QuitButton::labelFont()).horizontalAdvance("Quit");
    QVERIFY(quit->labelRect().width() >= advance && quit->labelRect().width() < advance + 1);
    m_localization->setLanguageOption(AppLanguageOption::japanese);
    QTRY_COMPARE(quit->text(), QStringLiteral("終了"));
    QCOMPARE(labelRight(), footer->width() - 14);
}

void TestPanelLayout::colors_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

void TestPanelLayout::colors()
{
    QFETCH(ColorScheme, scheme);
    const bool dark = scheme == ColorScheme::dark;
    // Ink is white in the dark scheme, black in the light one; opacities come in (dark, light).
    const double ink = dark ? 255 : 0;
    const double background = dark ? 0 : 255;
    auto pick = [dark](double darkValue, double lightValue) { return dark ? darkValue : lightValue; };

    m_panel->setColorScheme(scheme);
    QCOMPARE(m_panel->colorScheme(), scheme);
    m_rig->controller->selectMood(Mood::tempo);
    QCoreApplication::processEvents();
    QImage image = renderAtRatio(m_panel.get());
    const int middle = m_panel->height() / 2;

    QVERIFY_GREY(sample(image, {8, qreal(middle)}), background);
    // The outline's inner half covers the outermost device pixel; outside the corner is bare.
    QVERIFY_GREY(image.pixelColor(0, middle * 2), over(ink, pick(0.10, 0.08), background));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

    const double cardFill = over(ink, pick(0.05, 0.04), background);
    const QRect card = m_panel->nowPlayingCard()->geometry();
    const QRect footer = m_panel->footerCard()->geometry();
    QVERIFY_GREY(sample(image, {card.left() + 7.0, card.center().y() + 0.0}), cardFill);
    QVERIFY_GREY(sample(image, {footer.left() + 7.0, footer.center().y() + 0.0}), cardFill);

    // Disc colours below the title: Tempo selected and playing, the others unselected at 0.98.
    auto discBottom = [this](int index) {
        ModeButton *button = m_panel->modeSelector()->buttons()[index];
        const QRectF disc = button->discRect().translated(button->mapTo(m_panel.get(), QPoint()));
        return QPointF(disc.center().x(), disc.center().y() + 28);
    };
    QVERIFY_GREY(sample(image, discBottom(1)), ink);
    const double unselected = over(ink, pick(0.18, 0.12) * 0.98, background);
    QVERIFY_GREY(sample(image, discBottom(0)), unselected);
    QVERIFY_GREY(sample(image, discBottom(3)), unselected);

    // Paused: still filled, but the whole button at 0.98.
    m_rig->controller->togglePlayback();
    QCoreApplication::processEvents();
    image = renderAtRatio(m_panel.get());
    QVERIFY_GREY(sample(image, discBottom(1)), over(ink, 0.98, background));

    // The transport disc, away from its symbol.
    TransportButton *previous = m_panel->nowPlayingCard()->previousButton();
    const QPointF discEdge = QPointF(previous->mapTo(m_panel.get(), QPoint(17, 4)));
    QVERIFY_GREY(sample(image, discEdge), over(ink, pick(0.12, 0.08), cardFill));
}

void TestPanelLayout::schemeSwitchRepaints()
{
    m_panel->resize(m_panel->sizeHint());
    const QImage light = renderAtRatio(m_panel.get());
    m_panel->setColorScheme(ColorScheme::dark);
    const QImage dark = renderAtRatio(m_panel.get());
    QVERIFY_GREY(sample(light, {8, 150}), 255);
    QVERIFY_GREY(sample(dark, {8, 150}), 0);
    // The quit label follows the secondary text colour of the scheme: its darkest (light) or
    // brightest (dark) pixel is black 0.52 over the card, white 0.55 over the card.
    QuitButton *quit = m_panel->footerCard()->quitButton();
    const QRect label(quit->mapTo(m_panel.get(), QPoint()), quit->size());
    int darkest = 255;
    int brightest = 0;
    for (int y = label.top() * 2; y < label.bottom() * 2; ++y) {
        for (int x = label.left() * 2; x < label.right() * 2; ++x) {
            darkest = std::min(darkest, light.pixelColor(x, y).red());
            brightest = std::max(brightest, dark.pixelColor(x, y).red());
        }
    }
    QVERIFY2(std::abs(darkest - over(0, 0.52, over(0, 0.04, 255))) <= 4, qPrintable(QString::number(darkest)));
    QVERIFY2(std::abs(brightest - over(255, 0.55, over(255, 0.05, 0))) <= 4,
             qPrintable(QString::number(brightest)));
}

void TestPanelLayout::progressBarColors_data()
{
    colors_data();
}

void TestPanelLayout::progressBarColors()
{
    QFETCH(ColorScheme, scheme);
    const bool dark = scheme == ColorScheme::dark;
    const double ink = dark ? 255 : 0;
    const double cardFill = over(ink, dark ? 0.05 : 0.04, dark ? 0 : 255);

    m_panel->setColorScheme(scheme);
    m_rig->controller->selectMood(Mood::focus);
    m_rig->output->lastPlayer()->fakeDuration = 100;
    m_rig->output->lastPlayer()->fakeCurrentTime = 50;
    m_rig->controller->refreshProgress();
    QCOMPARE(m_rig->controller->playbackProgress(), 0.5);
    QCoreApplication::processEvents();

    const QImage image = renderAtRatio(m_panel.get());
    const QRectF bar = m_panel->nowPlayingCard()->progressBarRect().translated(
        m_panel->nowPlayingCard()->pos());
    const qreal y = bar.center().y();
    const double track = over(ink, 0.14, cardFill);
    // The fill spans 139 of the 278 points.
    QVERIFY_GREY(sample(image, {bar.left() + 3, y}), ink);
    QVERIFY_GREY(sample(image, {bar.left() + 137.5, y}), ink);
    QVERIFY_GREY(sample(image, {bar.left() + 139.5, y}), track);
    QVERIFY_GREY(sample(image, {bar.left() + 275, y}), track);
    QVERIFY_GREY(sample(image, {bar.left() + 139.5, bar.top() - 1}), cardFill);
}

QTEST_MAIN(TestPanelLayout)
#include "tst_panel_layout.moc"
