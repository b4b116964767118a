#pragma once
// Panel: the content of the tray popup. PanelView stacks three self-drawn sections,
//
//   ModeSelectorRow  (four ModeButtons)        -> selectMood() / togglePlayback()
//   NowPlayingCard   (three TransportButtons)  -> playPreviousTrack() / togglePlayback() /
//                                                 selectMood() / playNextTrack()
//   FooterCard       (QuitButton)              -> QCoreApplication::quit()
//
// and keeps no state of its own: every paint reads the controller and the localisation store.
// Their objectWillChange() fires before the new value is stored and several times per change, so
// it only schedules one look after the change, once control is back in the event loop. When all
// that changed is the progress (the twice-a-second tick), only the bar is repainted, and only
// when its fill changed. PanelAccessibility shows screen readers what the card paints. Calls go
// down to playback and localization only; nothing there knows the panel.

#include "appearance/color_scheme.h"

#include "library/mood.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppLocalization;
class AudioPlayerController;
class FooterCard;
class ModeSelectorRow;
class NowPlayingCard;

class PanelView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 338;
    static constexpr int panelPadding = 16;
    static constexpr int sectionSpacing = 18;
    static constexpr qreal cornerRadius = 28;

    PanelView(AudioPlayerController *audioPlayer, AppLocalization *localization,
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
    // What the panel shows apart from the progress, to tell a progress tick from a real change.
    struct Shown
    {
        std::optional<Mood> mood;
        bool playing = false;
        std::optional<QUuid> track;
        QString position;
        bool operator==(const Shown &) const = default;
    };
    Shown currentlyShown() const;

    void scheduleRefresh(bool languageChanged);
    void refresh();
    void refreshTexts();

    AudioPlayerController *m_audioPlayer;
    AppLocalization *m_localization;
    ColorScheme m_colorScheme = ColorScheme::light;
    ModeSelectorRow *m_modes;
    NowPlayingCard *m_card;
    FooterCard *m_footer;
    Shown m_shown;
    bool m_refreshPending = false;
    bool m_languageChanged = false;
};
