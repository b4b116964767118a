#pragma once
// Settings: the informational settings window. SettingsView shows the product name, the
// one-line description and the language in force, read from the localisation store whenever it
// announces a change, painted with the appearance palette. It changes nothing; calls go down
// to localization and appearance only.

#include "appearance/color_scheme.h"

#include <QWidget>

class AppLocalization;
class QFrame;
class QLabel;

class SettingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int viewWidth = 340;
    static constexpr int padding = 20;

    explicit SettingsView(AppLocalization *localization, QWidget *parent = nullptr);

    void setColorScheme(ColorScheme scheme);
    ColorScheme colorScheme() const { return m_colorScheme; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *descriptionLabel() const { return m_description; }
    QLabel *languageTitleLabel() const { return m_languageTitle; }
    QLabel *languageNameLabel() const { return m_languageName; }

protected:
    // Escape and Ctrl+W close the window, as in other small windows of the desktop.
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRefresh();
    void refreshTexts();
    void applyColors();
    void applyFonts();

    AppLocalization *m_localization;
    ColorScheme m_colorScheme = ColorScheme::light;
    QLabel *m_title;
    QLabel *m_description;
    QFrame *m_divider;
    QLabel *m_languageTitle;
    QLabel *m_languageName;
    bool m_refreshPending = false;
};
