#pragma once

#include "panel/panel_button.h"

class AppLocalization;

// The footer's plain text button: the translated quit text in 12-point semibold, secondary
// colour; the label is the whole click target.
class QuitButton : public PanelButton
{
    Q_OBJECT
public:
    explicit QuitButton(const AppLocalization *localization, QWidget *parent = nullptr);

    // Resizes to the label of the language in force and names itself after it.
    void refreshText();

    // Room around the label for the focus ring, which must not touch the letters.
    static constexpr int padding = 4;

    static QFont labelFont();
    QSize sizeHint() const override;
    // Where the label is drawn; the rest of the widget is the ring's margin.
    QRectF labelRect() const;
    QRectF focusRingRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AppLocalization *m_localization;
};
