#include "panel/now_playing_card.h"

#include "appearance/monochrome_progress_style.h"
#include "localization/app_localization.h"
#include "panel/panel_colors.h"
#include "panel/panel_painting.h"
#include "panel/transport_button.h"
#include "playback/audio_player_controller.h"

#include <QFontMetricsF>
#include <QPainter>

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
      m_previous(new TransportButton(TransportButton::Role::previous, audioPlayer, this)),
      m_playPause(new TransportButton(TransportButton::Role::playPause, audioPlayer, this)),
      m_next(new TransportButton(TransportButton::Role::next, audioPlayer, this))
{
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
    const QString name = m_playPause->currentAccessibleName();
    if (m_playPause->accessibleName() != name)
        m_playPause->setAccessibleName(name);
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
    const auto &track = m_audioPlayer->currentTrack();
    const QString title = track ? track->title() : m_localization->text(L10nKey::selectMode);
    const qreal available = titleRect().width();
    if (title != m_elisionSource || available != m_elisionWidth) {
        m_elisionSource = title;
        m_elisionWidth = available;
        // One line only: a line break in a title must not open a second one.
        QString oneLine = title;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_elided = QFontMetricsF(titleFont()).elidedText(oneLine, Qt::ElideRight, available);
    }
    return m_elided;
}

void NowPlayingCard::updateProgressBar()
{
    // One pixel around it for the anti-aliased capsule ends.
    update(progressBarRect().toAlignedRect().adjusted(-1, -1, 1, 1));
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

void NowPlayingCard::paintEvent(QPaintEvent *)
{
    const PanelColors colors(m_colorScheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PanelPainting::paintCardChrome(&painter, QRectF(rect()), colors.cardFill, colors.outline);

    const qreal contentWidth = width() - 2 * inset;
    painter.setFont(headingFont());
    painter.setPen(colors.heading);
    painter.drawText(QRectF(inset, inset, contentWidth, headingHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_localization->text(L10nKey::nowPlaying));

    MonochromeProgressStyle(colors.foreground)
        .paint(&painter, progressBarRect(), m_audioPlayer->playbackProgress());

    painter.setFont(titleFont());
    painter.setPen(colors.foreground);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, displayedTitle());

    const QFont font = positionFont();
    const QFontMetricsF metrics(font);
    const QString position = m_audioPlayer->playlistPositionText();
    const qreal positionWidth = PanelPainting::tabularTextWidth(metrics, position);
    painter.setFont(font);
    painter.setPen(colors.secondaryText);
    PanelPainting::drawTabularText(&painter,
                                   QRectF(width() - inset - positionWidth, transportTop(),
                                          positionWidth, TransportButton::side),
                                   metrics, position);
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
