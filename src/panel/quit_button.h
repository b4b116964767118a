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

    static QFont labelFont();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AppLocalization *m_localization;
};
