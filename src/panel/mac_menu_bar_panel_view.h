#pragma once
// Panel: the content of the tray popup. MacMenuBarPanelView stacks three self-drawn sections,
//
//   ModeSelectorRow  (four ModeButtons)        -> selectMood() / togglePlayback()
//   NowPlayingCard   (three TransportButtons)  -> playPreviousTrack() / togglePlayback() /
//                                                 selectMood() / playNextTrack()
//   FooterCard       (QuitButton)              -> QCoreApplication::quit()
//
// and keeps no state of its own: every paint reads the controller and the localisation store,
// and their objectWillChange() only schedules a repaint (update() coalesces the many signals of
// one progress tick into one paint). Calls go down to playback and localization only; nothing
// there knows the panel.

#include "appearance/color_scheme.h"

#include <QWidget>

class AppLocalization;
class AudioPlayerController;
class FooterCard;
class ModeSelectorRow;
class NowPlayingCard;

class MacMenuBarPanelView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 338;
    static constexpr int panelPadding = 16;
    static constexpr int sectionSpacing = 18;
    static constexpr qreal cornerRadius = 28;

    MacMenuBarPanelView(AudioPlayerController *audioPlayer, AppLocalization *localization,
                        QWidget *parent = nullptr);

    void setColorScheme(ColorScheme scheme);
    ColorScheme colorScheme() const { return m_colorScheme; }

    ModeSelectorRow *modeSelector() const { return m_modes; }
    NowPlayingCard *nowPlayingCard() const { return m_card; }
    FooterCard *footerCard() const { return m_footer; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleTextRefresh();
    void refreshTexts();

    AudioPlayerController *m_audioPlayer;
    AppLocalization *m_localization;
    ColorScheme m_colorScheme = ColorScheme::light;
    ModeSelectorRow *m_modes;
    NowPlayingCard *m_card;
    FooterCard *m_footer;
    bool m_textRefreshPending = false;
};
