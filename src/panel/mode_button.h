#pragma once

#include "library/mood.h"
#include "panel/panel_button.h"

#include <QRectF>

class AppLocalization;
class AudioPlayerController;

// One mode of the selector row: a disc with the mode's symbol and title, filled while the mode
// is selected. Its look is read from the controller at every paint; the row decides what a
// click does.
class ModeButton : public PanelButton
{
    Q_OBJECT
public:
    static constexpr qreal maximumDiameter = 72;

    ModeButton(Mood mood, const AudioPlayerController *audioPlayer,
               const AppLocalization *localization, QWidget *parent = nullptr);

    Mood mood() const { return m_mood; }
    // The exact cell in this widget's coordinates; widget geometry is whole pixels, the cell
    // need not be.
    void setCellRect(const QRectF &cell);
    QRectF cellRect() const { return m_cell; }
    QRectF discRect() const;
    // The keyboard focus ring goes round the whole cell (the click target), inside this widget;
    // its sides cross the disc's edge, well clear of the title.
    QRectF focusRingRect() const;
    // The widest the title may be: it keeps a pixel clear of the focus ring.
    qreal titleWidth() const;

    static QString symbolName(Mood mood);
    // What the disc shows now: the mode's own symbol, or "play.fill" while selected and not
    // playing.
    QString currentSymbolName() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mood m_mood;
    const AudioPlayerController *m_audioPlayer;
    const AppLocalization *m_localization;
    QRectF m_cell;
};
