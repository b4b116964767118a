#pragma once

#include "appearance/color_scheme.h"

#include <QRectF>
#include <QString>
#include <QWidget>

class AppLocalization;
class AudioPlayerController;
class TransportButton;

// The middle section of the panel: heading, progress bar, the current title on one line and the
// transport row (previous, play/pause, next, then the playlist position at the right edge).
// Everything shown is read from the controller and the localisation store at paint time.
class NowPlayingCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int inset = 14;
    static constexpr int spacing = 10;
    static constexpr int barHeight = 4;

    NowPlayingCard(AudioPlayerController *audioPlayer, const AppLocalization *localization,
                   QWidget *parent = nullptr);

    void setColorScheme(ColorScheme scheme);
    // The play/pause button's accessible name follows the playing state.
    void refreshTexts();

    // Height for the content width the panel gives it.
    static int cardHeight();
    QRectF progressBarRect() const;
    QRectF titleRect() const;
    // The title as drawn: the track's title, or the "select a mode" text, cut to one line.
    QString displayedTitle() const;

    TransportButton *previousButton() const { return m_previous; }
    TransportButton *playPauseButton() const { return m_playPause; }
    TransportButton *nextButton() const { return m_next; }

    QSize sizeHint() const override { return QSize(306, cardHeight()); }
    // Repaints the bar alone, for a change of the progress only.
    void updateProgressBar();
    // Places the transport buttons; see ModeSelectorRow::layoutButtons().
    void layoutButtons();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static int headingHeight();
    static int titleHeight();
    int transportTop() const;
    void playOrPause();

    AudioPlayerController *m_audioPlayer;
    const AppLocalization *m_localization;
    ColorScheme m_colorScheme = ColorScheme::light;
    TransportButton *m_previous;
    TransportButton *m_playPause;
    TransportButton *m_next;

    // Eliding lays the text out; do it again only when the title or the width changes.
    mutable QString m_elisionSource;
    mutable qreal m_elisionWidth = -1;
    mutable QString m_elided;
};
