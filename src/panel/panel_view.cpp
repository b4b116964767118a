#include "panel/panel_view.h"

#include "localization/app_localization.h"
#include "panel/footer_card.h"
#include "panel/mode_selector_row.h"
#include "panel/now_playing_card.h"
#include "panel/panel_colors.h"
#include "panel/panel_painting.h"
#include "playback/audio_player_controller.h"

#include <QPainter>

PanelView::PanelView(AudioPlayerController *audioPlayer,
                                         AppLocalization *localization, QWidget *parent)
    : QWidget(parent),
      m_audioPlayer(audioPlayer),
      m_localization(localization),
      m_modes(new ModeSelectorRow(audioPlayer, localization, this)),
      m_card(new NowPlayingCard(audioPlayer, localization, this)),
      m_footer(new FooterCard(localization, this))
{
    const int contentWidth = panelWidth - 2 * panelPadding;
    int y = panelPadding;
    m_modes->setGeometry(panelPadding, y, contentWidth, ModeSelectorRow::rowHeight);
    y += ModeSelectorRow::rowHeight + sectionSpacing;
    m_card->setGeometry(panelPadding, y, contentWidth, NowPlayingCard::cardHeight());
    y += NowPlayingCard::cardHeight() + sectionSpacing;
    m_footer->setGeometry(panelPadding, y, contentWidth, FooterCard::cardHeight());
    setFixedSize(sizeHint());
    m_modes->layoutButtons();
    m_card->layoutButtons();
    m_footer->placeQuitButton();

    connect(audioPlayer, &AudioPlayerController::objectWillChange, this,
            [this] { scheduleRefresh(false); });
    connect(localization, &AppLocalization::objectWillChange, this,
            [this] { scheduleRefresh(true); });
    m_shown = currentlyShown();
    setColorScheme(m_colorScheme);
}

QSize PanelView::sizeHint() const
{
    return QSize(panelWidth, panelPadding + ModeSelectorRow::rowHeight + sectionSpacing
                                 + NowPlayingCard::cardHeight() + sectionSpacing
                                 + FooterCard::cardHeight() + panelPadding);
}

void PanelView::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    m_modes->setColorScheme(scheme);
    m_card->setColorScheme(scheme);
    m_footer->setColorScheme(scheme);
    update();
}

PanelView::Shown PanelView::currentlyShown() const
{
    const auto &track = m_audioPlayer->currentTrack();
    return Shown{m_audioPlayer->currentMood(), m_audioPlayer->isPlaying(),
                 track ? std::optional<QUuid>(track->id()) : std::nullopt,
                 m_audioPlayer->playlistPositionText()};
}

void PanelView::scheduleRefresh(bool languageChanged)
{
    m_languageChanged = m_languageChanged || languageChanged;
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &PanelView::refresh, Qt::QueuedConnection);
}

void PanelView::refresh()
{
    m_refreshPending = false;
    const Shown shown = currentlyShown();
    if (shown == m_shown && !m_languageChanged) {
        m_card->updateProgressBar();
        return;
    }
    m_shown = shown;
    m_languageChanged = false;
    refreshTexts();
    update();
}

void PanelView::refreshTexts()
{
    m_modes->refreshTexts();
    m_card->refreshTexts();
    m_footer->refreshTexts();
}

void PanelView::paintEvent(QPaintEvent *)
{
    const PanelColors colors(m_colorScheme);
    QPainter painter(this);
    PanelPainting::paintOutlinedRoundedRect(&painter, QRectF(rect()), cornerRadius,
                                            colors.background, colors.outline, 1);
}
