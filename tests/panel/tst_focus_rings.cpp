// Keyboard focus rings as drawn: wholly inside their widget (nothing cut off at its edge) and
// clear of the text they surround, in every language, with the longest titles.
#include "playback_fakes.h"

#include "localization/app_localization.h"
#include "panel/footer_card.h"
#include "panel/mode_button.h"
#include "panel/mode_selector_row.h"
#include "panel/now_playing_card.h"
#include "panel/panel_view.h"
#include "panel/quit_button.h"
#include "panel/transport_button.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScopeGuard>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(AppLanguageOption)

namespace {

constexpr qreal ratio = 2;

QImage render(QWidget *widget)
{
    QImage image((QSizeF(widget->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels where two renders differ.
QList<QPoint> difference(const QImage &a, const QImage &b)
{
    QList<QPoint> points;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                points.append(QPoint(x, y));
        }
    }
    return points;
}

// The ring's pixels must stay off the widget's outermost logical pixel: a ring reaching it is
// (or may be) cut off there.
QString ringOnEdge(const QList<QPoint> &ring, const QSize &size)
{
    const int margin = int(ratio);
    for (const QPoint &p : ring) {
        if (p.x() < margin || p.y() < margin || p.x() >= size.width() - margin
            || p.y() >= size.height() - margin)
            return QStringLiteral("ring pixel at (%1, %2) of %3x%4")
                .arg(p.x()).arg(p.y()).arg(size.width()).arg(size.height());
    }
    return {};
}

QString ringOnText(const QList<QPoint> &ring, const QList<QPoint> &text)
{
    QSet<quint64> textPixels;
    for (const QPoint &p : text)
        textPixels.insert(quint64(p.x()) << 32 | quint64(p.y()));
    for (const QPoint &p : ring) {
        if (textPixels.contains(quint64(p.x()) << 32 | quint64(p.y())))
            return QStringLiteral("ring pixel at (%1, %2) is on the text").arg(p.x()).arg(p.y());
    }
    return {};
}

// The shipped tables, every mode titled with the given text (empty: the shipped titles).
StringTables tablesWithTitles(const QString &title)
{
    StringTables tables = StringTables::builtIn();
    if (!title.isNull()) {
        for (auto &titles : tables.moodTitles) {
            for (auto &entry : titles)
                entry = title;
        }
    }
    return tables;
}

// Keeps the focused renders side by side on white, when SOLVANE_REVIEW_DIR names a folder.
void saveForReview(const QList<QImage> &renders, const QString &name)
{
    const QString folder = qEnvironmentVariable("SOLVANE_REVIEW_DIR");
    if (folder.isEmpty() || renders.isEmpty())
        return;
    int width = 0;
    int height = 0;
    for (const QImage &render : renders) {
        width += render.width() + 8;
        height = std::max(height, render.height());
    }
    QImage strip(width + 8, height + 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    int x = 8;
    for (const QImage &render : renders) {
        QImage plain = render;
        plain.setDevicePixelRatio(1);
        painter.drawImage(x, 8 + (height - plain.height()) / 2, plain);
        x += plain.width() + 8;
    }
    painter.end();
    strip.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestFocusRings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ringsInsideAndClearOfText_data();
    void ringsInsideAndClearOfText();

private:
    // Renders the button without and with keyboard focus; returns the ring's pixels.
    QList<QPoint> ringPixels(PanelButton *button, QImage *withoutFocus);
    QList<QImage> m_focused;
};

QList<QPoint> TestFocusRings::ringPixels(PanelButton *button, QImage *withoutFocus)
{
    button->clearFocus();
    QCoreApplication::processEvents();
    *withoutFocus = render(button);
    button->setFocus(Qt::TabFocusReason);
    if (!button->hasFocus())
        return {};
    const QImage focused = render(button);
    m_focused.append(focused);
    return difference(*withoutFocus, focused);
}

void TestFocusRings::ringsInsideAndClearOfText_data()
{
    QTest::addColumn<AppLanguageOption>("option");
    QTest::addColumn<QString>("modeTitle"); // null: the shipped titles
    QTest::newRow("en") << AppLanguageOption::english << QString();
    QTest::newRow("zh-Hans") << AppLanguageOption::chineseSimplified << QString();
    QTest::newRow("zh-Hant") << AppLanguageOption::chineseTraditional << QString();
    QTest::newRow("ja") << AppLanguageOption::japanese << QString();
    QTest::newRow("title too wide for the disc") << AppLanguageOption::english
                                                 << QStringLiteral("WWWWWWWWWWWW");
    QTest::newRow("kana title too wide") << AppLanguageOption::japanese
                                         << QStringLiteral("リラックスリラックス");
}

void TestFocusRings::ringsInsideAndClearOfText()
{
    QFETCH(AppLanguageOption, option);
    QFETCH(QString, modeTitle);
    m_focused.clear();
    const auto save = qScopeGuard([this] {
        saveForReview(m_focused, QStringLiteral("focus-rings-") + QString::fromLatin1(QTest::currentDataTag())
                                     .replace(QLatin1Char(' '), QLatin1Char('-')));
    });

    FakePlaybackRig rig;
    AppLocalization localization(LocalizationSources{}, tablesWithTitles(modeTitle));
    localization.setLanguageOption(option);
    // The same panel with blank mode titles, to tell the title's pixels from the disc's.
    AppLocalization blank(LocalizationSources{}, tablesWithTitles(QStringLiteral(" ")));
    blank.setLanguageOption(option);
    PanelView panel(rig.controller.get(), &localization);
    PanelView blankPanel(rig.controller.get(), &blank);
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QCoreApplication::processEvents();

    const QList<ModeButton *> modes = panel.modeSelector()->buttons();
    const QList<ModeButton *> blankModes = blankPanel.modeSelector()->buttons();
    for (int i = 0; i < modes.size(); ++i) {
        QImage plain;
        const QList<QPoint> ring = ringPixels(modes[i], &plain);
        QVERIFY2(!ring.isEmpty(), "a mode disc with keyboard focus shows a ring");
        const QString edge = ringOnEdge(ring, plain.size());
        QVERIFY2(edge.isEmpty(), qPrintable(QStringLiteral("mode %1: ").arg(i) + edge));
        const QList<QPoint> title = difference(plain, render(blankModes[i]));
        QVERIFY2(!title.isEmpty(), "the title is drawn");
        const QString overlap = ringOnText(ring, title);
        QVERIFY2(overlap.isEmpty(), qPrintable(QStringLiteral("mode %1: ").arg(i) + overlap));
    }

    NowPlayingCard *card = panel.nowPlayingCard();
    for (TransportButton *button : {card->previousButton(), card->playPauseButton(), card->nextButton()}) {
        QImage plain;
        const QList<QPoint> ring = ringPixels(button, &plain);
        QVERIFY2(!ring.isEmpty(), "a transport button with keyboard focus shows a ring");
        const QString edge = ringOnEdge(ring, plain.size());
        QVERIFY2(edge.isEmpty(), qPrintable(button->accessibleName() + QStringLiteral(": ") + edge));
    }

    // The quit label is all the button draws: its pixels are the text.
    QuitButton *quit = panel.footerCard()->quitButton();
    QImage plain;
    const QList<QPoint> ring = ringPixels(quit, &plain);
    QVERIFY2(!ring.isEmpty(), "the quit control with keyboard focus shows a ring");
    QVERIFY2(ringOnEdge(ring, plain.size()).isEmpty(), qPrintable(ringOnEdge(ring, plain.size())));
    QList<QPoint> text;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (qAlpha(plain.pixel(x, y)) > 0)
                text.append(QPoint(x, y));
        }
    }
    QVERIFY(!text.isEmpty());
    QVERIFY2(ringOnText(ring, text).isEmpty(), qPrintable(ringOnText(ring, text)));
}

QTEST_MAIN(TestFocusRings)
#include "tst_focus_rings.moc"
