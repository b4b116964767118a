#pragma once
// The application shell: the tray icon with its menu, the window that hosts the panel, the
// settings window, and the run's two long-lived objects (the playback controller and the
// localisation store), each made once and kept until the process ends.
//
//   SingleInstance --showPanelRequested--> SolvaneApp --owns--> AudioPlayerController
//   QSystemTrayIcon --activated----------> SolvaneApp --owns--> AppLocalization
//   DesktopColorScheme --changed---------> SolvaneApp --owns--> PanelWindow(PanelView)
//   TrayHostMonitor --settled, changed---> SolvaneApp --owns--> SettingsView
//
// The shell calls down into the panel and settings views and the controller; nothing below
// calls it. Start-up is ordered for speed and never waits on a frozen service: once the tray host
// has answered (or a short timeout has passed) the tray icon goes up, the audio backend starts
// loading on a thread of its own, and only on the next turn of the event loop are the objects
// and the panel made; a mode clicked before the backend is ready starts when it is.
//
// Trays come and go (a panel that starts after the application at login, a panel restarting):
// without one the panel is an ordinary window; when one appears the icon goes up and the window
// goes away; when it has been gone for a grace period the window comes back. Playback is not
// touched by any of it.

#include "appearance/color_scheme.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class AppLocalization;
class AudioPlayerController;
class DesktopColorScheme;
class PanelView;
class SettingsView;
class PanelWindow;
class TrayHostMonitor;
class QAction;
class QMenu;

class SolvaneApp : public QObject
{
    Q_OBJECT
public:
    explicit SolvaneApp(QObject *parent = nullptr);
    ~SolvaneApp() override;

    // Puts up the tray icon, or the ordinary panel window where the desktop has no tray. The
    // question to the desktop is asynchronous (at most about a second for a frozen panel).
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
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

    // How long a tray may be missing (a panel restarting) before the window comes back.
    static constexpr int trayGoneGraceMs = 3000;

private:
    enum class TrayKind { none, statusNotifier, xembed };
    // The context menu: closed, open, or closed in this turn of the event loop (by the user or
    // by a focus change, which tells them apart).
    enum class MenuState { closed, open, justClosed };

    void decideAtStart();
    void followTrayHosts();
    bool trayUsable() const;
    bool trayPresent() const;
    void showWithoutTray();
    void usePanelStyle(bool popup);
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void buildMenu();
    void setMenuState(MenuState state);
    void followApplicationState(Qt::ApplicationState state);
    void popUpMenuSoon(const QPoint &at);
    void buildPanel();
    void followPressesOutside();
    void buildTrayIcon();
    void relabelMenu();
    void updateToolTip();
    void applyColorScheme(ColorScheme scheme);
    QRect panelAnchor() const;

    std::unique_ptr<AudioPlayerController> m_audioPlayer;
    std::unique_ptr<AppLocalization> m_localization;
    std::unique_ptr<DesktopColorScheme> m_colorScheme;
    std::unique_ptr<TrayHostMonitor> m_trayHosts;
    TrayKind m_trayKind = TrayKind::none;
    QTimer m_trayGoneGrace;
    bool m_started = false;
    // A second start asked for the panel before the tray question was answered.
    bool m_showPanelOnStart = false;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_settingsAction = nullptr;
    QAction *m_quitAction = nullptr;
    MenuState m_menuState = MenuState::closed;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::unique_ptr<PanelWindow> m_panelWindow;
    PanelView *m_panel = nullptr;
    std::unique_ptr<SettingsView> m_settingsView;
    // Where the cursor was when the tray icon was last activated.
    QPoint m_activationPoint;
};
