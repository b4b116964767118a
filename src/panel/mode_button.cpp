#include "panel/mode_button.h"

#include "localization/app_localization.h"
#include "panel/panel_colors.h"
#include "panel/panel_painting.h"
#include "panel/symbol_cache.h"
#include "playback/audio_player_controller.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// The symbol is drawn in a square a little larger than its 16-pixel font size, as a glyph of
// that size would occupy.
constexpr qreal symbolSide = 18;
constexpr qreal symbolTitleGap = 2;

} // namespace

ModeButton::ModeButton(Mood mood, const AudioPlayerController *audioPlayer,
                       const AppLocalization *localization, QWidget *parent)
    : PanelButton(parent), m_mood(mood), m_audioPlayer(audioPlayer), m_localization(localization)
{
}

void ModeButton::setCellRect(const QRectF &cell)
{
    m_cell = cell;
    update();
}

QRectF ModeButton::discRect() const
{
    const qreal d = std::min(m_cell.width(), maximumDiameter);
    return QRectF(m_cell.center().x() - d / 2, m_cell.center().y() - d / 2, d, d);
}

QRectF ModeButton::focusRingRect() const
{
    return PanelPainting::focusRingInside(QRectF(rect()));
}

qreal ModeButton::titleWidth() const
{
    // The ring's inner edge on each side, and the gap before the text.
    const QRectF ring = focusRingRect();
    const qreal clearance = PanelPainting::focusRingWidth + PanelPainting::focusRingGap;
    const qreal inset = std::max(ring.left() + clearance - discRect().left(),
                                 discRect().right() - (ring.right() - clearance));
    return std::min(discRect().width() - 6, discRect().width() - 2 * inset);
}

QString ModeButton::symbolName(Mood mood)
{
    switch (mood) {
    case Mood::relaxation: return QStringLiteral("wind");
    case Mood::focus: return QStringLiteral("scope");
    case Mood::creative: return QStringLiteral("sparkles");
    case Mood::tempo: return QStringLiteral("metronome");
    }
    return {};
}

QString ModeButton::currentSymbolName() const
{
    const bool selected = m_audioPlayer->currentMood() == m_mood;
    return selected && !m_audioPlayer->isPlaying() ? QStringLiteral("play.fill") : symbolName(m_mood);
}

void ModeButton::paintEvent(QPaintEvent *)
{
    const PanelColors colors(colorScheme());
    const bool selected = m_audioPlayer->currentMood() == m_mood;
    const bool playingHere = selected && m_audioPlayer->isPlaying();

    QPainter painter(this);
    painter.setOpacity((playingHere ? 1.0 : 0.98) * pressedOpacity());

    const QRectF disc = discRect();
    PanelPainting::paintOutlinedCircle(&painter, disc,
                                       selected ? colors.selectedDisc : colors.unselectedDisc,
                                       colors.outline, selected ? 0 : 1);

    const QColor ink = selected ? colors.selectedSymbol : colors.foreground;
    const QFont titleFont = PanelPainting::font(12, QFont::DemiBold);
    const QFontMetricsF metrics(titleFont);
    const qreal stackHeight = symbolSide + symbolTitleGap + metrics.height();
    const qreal top = disc.center().y() - stackHeight / 2;

    SymbolCache::instance().paint(&painter, QRectF(disc.left(), top, disc.width(), symbolSide),
                                  currentSymbolName(), ink, symbolSide);

    // A title wider than the disc is cut with an ellipsis rather than spilling over.
    const qreal availableWidth = titleWidth();
    QString title = m_localization->moodTitle(m_mood);
    if (metrics.horizontalAdvance(title) > availableWidth)
        title = metrics.elidedText(title, Qt::ElideRight, availableWidth);
    painter.setFont(titleFont);
    painter.setPen(ink);
    painter.drawText(QRectF(disc.left(), top + symbolSide + symbolTitleGap, disc.width(),
                            metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, title);

    if (showsFocusRing())
        PanelPainting::paintFocusRing(&painter, focusRingRect(), 14, colors.secondaryText);
}
