#pragma once
// The application shell: the tray icon with its menu, the window that hosts the panel, the
// settings window, and the run's two long-lived objects (the playback controller and the
// localisation store), each made once and kept until the process ends.
//
//   SingleInstance --showPanelRequested--> SolvaneApp --owns--> AudioPlayerController
//   QSystemTrayIcon --activated----------> SolvaneApp --owns--> AppLocalization
//   DesktopColorScheme --changed---------> SolvaneApp --owns--> PanelWindow(PanelView)
//                                                       --owns--> SettingsView
//
// The shell calls down into the panel and settings views and the controller; nothing below
// calls it. Start-up is ordered for speed: the tray icon goes up first, and only on the next
// turn of the event loop are the objects, the panel and the audio backend made.

#include "appearance/color_scheme.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class AppLocalization;
class AudioPlayerController;
class DesktopColorScheme;
class PanelView;
class SettingsView;
class PanelWindow;
class QAction;
class QMenu;

class SolvaneApp : public QObject
{
    Q_OBJECT
public:
    explicit SolvaneApp(QObject *parent = nullptr);
    ~SolvaneApp() override;

    // Puts up the tray icon, or the ordinary panel window where the desktop has no tray.
    void start();

    // Opens the panel (at the tray icon, or the cursor when the icon's place is unknown).
    void showPanel();
    void togglePanel();
    void openSettings();

    // The long-lived objects, made on first use: the controller always before the store.
    AudioPlayerController *audioPlayer();
    AppLocalization *localization();

    // The menu with "Settings" and "Quit": the tray icon's, or the ordinary window's right click.
    QMenu *contextMenu() const { return m_menu.get(); }
    // The window hosting the panel, once the panel is built.
    PanelWindow *panelWindow() const { return m_panelWindow.get(); }

private:
    void buildMenu();
    void buildPanel();
    void buildTrayIcon();
    void relabelMenu();
    void updateToolTip();
    void applyColorScheme(ColorScheme scheme);
    QRect panelAnchor() const;

    std::unique_ptr<AudioPlayerController> m_audioPlayer;
    std::unique_ptr<AppLocalization> m_localization;
    std::unique_ptr<DesktopColorScheme> m_colorScheme;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_settingsAction = nullptr;
    QAction *m_quitAction = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::unique_ptr<PanelWindow> m_panelWindow;
    PanelView *m_panel = nullptr;
    std::unique_ptr<SettingsView> m_settingsView;
    // Where the cursor was when the tray icon was last activated.
    QPoint m_activationPoint;
    bool m_backendInitialized = false;
};
