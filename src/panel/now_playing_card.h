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
    QRectF headingRect() const;
    QRectF progressBarRect() const;
    QRectF titleRect() const;
    QRectF positionRect() const;
    // The title as drawn: the track's title, or the "select a mode" text, cut to one line.
    QString displayedTitle() const;

    // What the card paints, for assistive technology: the heading, the whole title on one line
    // (not cut), the playlist position and the progress (0 to 1, 0 with nothing playing).
    QString headingText() const;
    QString titleText() const;
    QString positionText() const;
    double progress() const;

    const AppLocalization *localization() const { return m_localization; }
    TransportButton *previousButton() const { return m_previous; }
    TransportButton *playPauseButton() const { return m_playPause; }
    TransportButton *nextButton() const { return m_next; }

    QSize sizeHint() const override { return QSize(306, cardHeight()); }
    // Repaints the bar alone, for a change of the progress only; nothing when its fill would
    // come out as it is on screen now (paused, or a change too small to show).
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
    // The fill width the bar was last painted with; negative when unknown (before the first
    // paint, or after a paint that covered only part of the bar).
    double m_paintedFill = -1;
};
