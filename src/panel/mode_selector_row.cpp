#include "panel/mode_selector_row.h"

#include "localization/app_localization.h"
#include "panel/mode_button.h"
#include "playback/audio_player_controller.h"

#include <cmath>

ModeSelectorRow::ModeSelectorRow(AudioPlayerController *audioPlayer,
                                 const AppLocalization *localization, QWidget *parent)
    : QWidget(parent), m_audioPlayer(audioPlayer), m_localization(localization)
{
    for (Mood mood : modes()) {
        auto *button = new ModeButton(mood, audioPlayer, localization, this);
        connect(button, &QAbstractButton::clicked, this, [this, mood] { activate(mood); });
        m_buttons.append(button);
    }
    refreshTexts();
}

const QList<Mood> &ModeSelectorRow::modes()
{
    static const QList<Mood> order{Mood::focus, Mood::tempo, Mood::creative, Mood::relaxation};
    return order;
}

void ModeSelectorRow::setColorScheme(ColorScheme scheme)
{
    for (ModeButton *button : m_buttons)
        button->setColorScheme(scheme);
}

void ModeSelectorRow::refreshTexts()
{
    for (ModeButton *button : m_buttons) {
        const QString title = m_localization->moodTitle(button->mood());
        if (button->accessibleName() != title)
            button->setAccessibleName(title);
    }
}

QRectF ModeSelectorRow::cellRect(int index) const
{
    const qreal n = m_buttons.size();
    const qreal cell = (width() - modeSpacing * (n - 1)) / n;
    return QRectF(index * (cell + modeSpacing), 0, cell, rowHeight);
}

QSize ModeSelectorRow::sizeHint() const
{
    return QSize(306, rowHeight);
}

void ModeSelectorRow::resizeEvent(QResizeEvent *)
{
    layoutButtons();
}

void ModeSelectorRow::layoutButtons()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QRectF cell = cellRect(i);
        // The widget covers the cell's whole pixels (the whole cell is the click target) and
        // paints the exact cell inside itself.
        const int left = int(std::floor(cell.left()));
        const int right = int(std::ceil(cell.right()));
        m_buttons[i]->setGeometry(left, 0, right - left, rowHeight);
        m_buttons[i]->setCellRect(cell.translated(-left, 0));
    }
}

void ModeSelectorRow::activate(Mood mood)
{
    // The selected mode's button pauses and resumes; any other starts that mode afresh.
    if (m_audioPlayer->currentMood() == mood && m_audioPlayer->currentTrack())
        m_audioPlayer->togglePlayback();
    else
        m_audioPlayer->selectMood(mood);
}
