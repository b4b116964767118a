#include "panel/mac_menu_bar_panel_view.h"

#include "localization/app_localization.h"
#include "panel/footer_card.h"
#include "panel/mode_selector_row.h"
#include "panel/now_playing_card.h"
#include "panel/panel_colors.h"
#include "panel/panel_painting.h"
#include "playback/audio_player_controller.h"

#include <QPainter>

MacMenuBarPanelView::MacMenuBarPanelView(AudioPlayerController *audioPlayer,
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

    // Both signals fire before the new value is stored: paint later (update()), and read texts
    // for accessible names and the quit label's size only once control is back in the loop.
    connect(audioPlayer, &AudioPlayerController::objectWillChange, this, [this] {
        update();
        scheduleTextRefresh();
    });
    connect(localization, &AppLocalization::objectWillChange, this, [this] {
        update();
        scheduleTextRefresh();
    });
    setColorScheme(m_colorScheme);
}

QSize MacMenuBarPanelView::sizeHint() const
{
    return QSize(panelWidth, panelPadding + ModeSelectorRow::rowHeight + sectionSpacing
                                 + NowPlayingCard::cardHeight() + sectionSpacing
                                 + FooterCard::cardHeight() + panelPadding);
}

void MacMenuBarPanelView::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    m_modes->setColorScheme(scheme);
    m_card->setColorScheme(scheme);
    m_footer->setColorScheme(scheme);
    update();
}

void MacMenuBarPanelView::scheduleTextRefresh()
{
    if (m_textRefreshPending)
        return;
    m_textRefreshPending = true;
    QMetaObject::invokeMethod(this, &MacMenuBarPanelView::refreshTexts, Qt::QueuedConnection);
}

void MacMenuBarPanelView::refreshTexts()
{
    m_textRefreshPending = false;
    m_modes->refreshTexts();
    m_card->refreshTexts();
    m_footer->refreshTexts();
}

void MacMenuBarPanelView::paintEvent(QPaintEvent *)
{
    const PanelColors colors(m_colorScheme);
    QPainter painter(this);
    PanelPainting::paintOutlinedRoundedRect(&painter, QRectF(rect()), cornerRadius,
                                            colors.background, colors.outline, 1);
}
