#pragma once

#include "appearance/color_scheme.h"

#include <QAbstractButton>

// Base of the panel's self-drawn plain buttons: Tab reaches them, Space or Enter presses them,
// and a ring shows keyboard focus (not focus that a click gave).
class PanelButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PanelButton(QWidget *parent = nullptr);

    void setColorScheme(ColorScheme scheme);
    ColorScheme colorScheme() const { return m_colorScheme; }

protected:
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }
    // Dims the whole button a little while it is held down.
    qreal pressedOpacity() const { return isDown() ? 0.7 : 1.0; }

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ColorScheme m_colorScheme = ColorScheme::light;
    bool m_keyboardFocus = false;
};
