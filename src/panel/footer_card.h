#pragma once

#include "appearance/color_scheme.h"

#include <QWidget>

class AppLocalization;
class QuitButton;

// The bottom section of the panel: a divider over a row with the quit control at its right edge.
class FooterCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int inset = 14;
    static constexpr int spacing = 10;
    static constexpr int dividerHeight = 1;

    explicit FooterCard(const AppLocalization *localization, QWidget *parent = nullptr);

    void setColorScheme(ColorScheme scheme);
    // Relabels the quit control and keeps it at the right edge whatever the label's length.
    void refreshTexts();

    static int cardHeight();
    QuitButton *quitButton() const { return m_quit; }

    QSize sizeHint() const override { return QSize(306, cardHeight()); }
    // Places the quit control; see ModeSelectorRow::layoutButtons().
    void placeQuitButton();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ColorScheme m_colorScheme = ColorScheme::light;
    QuitButton *m_quit;
};
