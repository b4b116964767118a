#pragma once

#include "appearance/color_scheme.h"
#include "library/mood.h"

#include <QList>
#include <QRectF>
#include <QWidget>

class AppLocalization;
class AudioPlayerController;
class ModeButton;

// The top section of the panel: one disc button per mode, left to right Focus, Tempo, Create,
// Relax, in cells that share the row's width with 12 points between them.
class ModeSelectorRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    static constexpr qreal modeSpacing = 12;

    ModeSelectorRow(AudioPlayerController *audioPlayer, const AppLocalization *localization,
                    QWidget *parent = nullptr);

    static const QList<Mood> &modes();

    void setColorScheme(ColorScheme scheme);
    // Accessible names follow the language in force.
    void refreshTexts();

    const QList<ModeButton *> &buttons() const { return m_buttons; }
    // The exact cell of the i-th mode in row coordinates.
    QRectF cellRect(int index) const;

    QSize sizeHint() const override;
    // Places the buttons for the current width. Runs on every resize; a parent that sizes the
    // row before it is shown calls it too, since a hidden widget gets its resize event late.
    void layoutButtons();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void activate(Mood mood);

    AudioPlayerController *m_audioPlayer;
    const AppLocalization *m_localization;
    QList<ModeButton *> m_buttons;
};
