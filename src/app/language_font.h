#pragma once

#include <QFont>
#include <QObject>

class AppLocalization;

// Keeps the application font's Han face in step with the display language: Simplified,
// Traditional or Japanese glyphs for the matching language, the desktop's own choice for
// English. Everything that draws with the application font (the panel, the settings window,
// the tray menu) follows at once. Lives as long as the store it watches (its child).
class LanguageFont : public QObject
{
    Q_OBJECT
public:
    explicit LanguageFont(AppLocalization *localization);

private:
    void apply();

    AppLocalization *m_localization;
    // The application font as the desktop gave it, before any Han face was added.
    QFont m_desktopFont;
    bool m_pending = false;
};
