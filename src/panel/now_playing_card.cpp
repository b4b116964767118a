#include "panel/now_playing_card.h"

#include "appearance/monochrome_progress_style.h"
#include "localization/app_localization.h"
#include "panel/panel_accessibility.h"
#include "panel/panel_colors.h"
#include "panel/panel_painting.h"
#include "panel/transport_button.h"
#include "playback/audio_player_controller.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont headingFont() { return PanelPainting::font(11, QFont::Medium); }
QFont titleFont() { return PanelPainting::font(20, QFont::DemiBold); }
QFont positionFont() { return PanelPainting::font(11, QFont::DemiBold); }

} // namespace

NowPlayingCard::NowPlayingCard(AudioPlayerController *audioPlayer,
                               const AppLocalization *localization, QWidget *parent)
    : QWidget(parent),
      m_audioPlayer(audioPlayer),
      m_localization(localization),
      m_previous(new TransportButton(TransportButton::Role::previous, audioPlayer, localization, this)),
      m_playPause(new TransportButton(TransportButton::Role::playPause, audioPlayer, localization, this)),
      m_next(new TransportButton(TransportButton::Role::next, audioPlayer, localization, this))
{
    // Before anything asks for this card's accessible interface.
    PanelAccessibility::install();
    connect(m_previous, &QAbstractButton::clicked, this,
            [this] { m_audioPlayer->playPreviousTrack(); });
    connect(m_playPause, &QAbstractButton::clicked, this, &NowPlayingCard::playOrPause);
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_audioPlayer->playNextTrack(); });
}

void NowPlayingCard::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    for (TransportButton *button : {m_previous, m_playPause, m_next})
        button->setColorScheme(scheme);
    update();
}

void NowPlayingCard::refreshTexts()
{
    for (TransportButton *button : {m_previous, m_playPause, m_next}) {
        const QString name = button->currentAccessibleName();
        if (button->accessibleName() != name)
            button->setAccessibleName(name);
    }
    PanelAccessibility::cardTextsChanged(this);
}

int NowPlayingCard::headingHeight()
{
    return int(std::ceil(QFontMetricsF(headingFont()).height()));
}

int NowPlayingCard::titleHeight()
{
    return int(std::ceil(QFontMetricsF(titleFont()).height()));
}

int NowPlayingCard::cardHeight()
{
    return inset + headingHeight() + spacing + barHeight + spacing + titleHeight() + spacing
        + TransportButton::side + inset;
}

QRectF NowPlayingCard::headingRect() const
{
    return QRectF(inset, inset, width() - 2 * inset, headingHeight());
}

QRectF NowPlayingCard::positionRect() const
{
    const qreal positionWidth =
        PanelPainting::tabularTextWidth(QFontMetricsF(positionFont()), positionText());
    return QRectF(width() - inset - positionWidth, transportTop(), positionWidth,
                  TransportButton::side);
}

QString NowPlayingCard::headingText() const
{
    return m_localization->text(L10nKey::nowPlaying);
}

QString NowPlayingCard::titleText() const
{
    const auto &track = m_audioPlayer->currentTrack();
    QString title = track ? track->title() : m_localization->text(L10nKey::selectMode);
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return title;
}

QString NowPlayingCard::positionText() const
{
    return m_audioPlayer->playlistPositionText();
}

double NowPlayingCard::progress() const
{
    const double value = m_audioPlayer->playbackProgress();
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QRectF NowPlayingCard::progressBarRect() const
{
    return QRectF(inset, inset + headingHeight() + spacing, width() - 2 * inset, barHeight);
}

QRectF NowPlayingCard::titleRect() const
{
    return QRectF(inset, progressBarRect().bottom() + spacing, width() - 2 * inset, titleHeight());
}

int NowPlayingCard::transportTop() const
{
    return int(titleRect().bottom()) + spacing;
}

QString NowPlayingCard::displayedTitle() const
{
    // One line only: a line break in a title must not open a second one.
    const QString title = titleText();
    const qreal available = titleRect().width();
    if (title != m_elisionSource || available != m_elisionWidth) {
        m_elisionSource = title;
        m_elisionWidth = available;
        m_elided = QFontMetricsF(titleFont()).elidedText(title, Qt::ElideRight, available);
    }
    return m_elided;
}

void NowPlayingCard::updateProgressBar()
{
    // While paused the controller still ticks; an unchanged fill is not drawn again.
    const double fill = MonochromeProgressStyle::fillWidth(progressBarRect().width(),
                                                           m_audioPlayer->playbackProgress());
    if (fill == m_paintedFill)
        return;
    // One pixel around it for the anti-aliased capsule ends.
    update(progressBarRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    PanelAccessibility::progressChanged(this);
}

void NowPlayingCard::resizeEvent(QResizeEvent *)
{
    layoutButtons();
}

void NowPlayingCard::layoutButtons()
{
    const int top = transportTop();
    const int step = TransportButton::side + spacing;
    m_previous->move(inset, top);
    m_playPause->move(inset + step, top);
    m_next->move(inset + 2 * step, top);
}

void NowPlayingCard::paintEvent(QPaintEvent *event)
{
    const PanelColors colors(m_colorScheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PanelPainting::paintCardChrome(&painter, QRectF(rect()), colors.cardFill, colors.outline);

    painter.setFont(headingFont());
    painter.setPen(colors.heading);
    painter.drawText(headingRect(), Qt::AlignLeft | Qt::AlignVCenter, headingText());

    const double progress = m_audioPlayer->playbackProgress();
    // What the bar shows is known only when this paint covered all of it (a paint for a
    // button's corner may run while a newer progress waits to be drawn).
    const QRect barArea = progressBarRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    m_paintedFill = QRegion(barArea).subtracted(event->region()).isEmpty()
        ? MonochromeProgressStyle::fillWidth(progressBarRect().width(), progress)
        : -1;
    MonochromeProgressStyle(colors.foreground).paint(&painter, progressBarRect(), progress);

    painter.setFont(titleFont());
    painter.setPen(colors.foreground);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, displayedTitle());

    const QFont font = positionFont();
    painter.setFont(font);
    painter.setPen(colors.secondaryText);
    PanelPainting::drawTabularText(&painter, positionRect(), QFontMetricsF(font), positionText());
}

void NowPlayingCard::playOrPause()
{
    // This button never resumes: when nothing plays it starts the mode again from its first
    // track (Focus when none is chosen yet).
    if (m_audioPlayer->isPlaying())
        m_audioPlayer->togglePlayback();
    else
        m_audioPlayer->selectMood(m_audioPlayer->currentMood().value_or(Mood::focus));
}
