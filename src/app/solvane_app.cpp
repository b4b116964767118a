#include "app/solvane_app.h"

#include "app/application_accessibility.h"
#include "app/desktop_color_scheme.h"
#include "app/language_font.h"
#include "app/panel_window.h"
#include "app/tray_host_monitor.h"
#include "app/tray_icon_image.h"
#include "library/resource_locator.h"
#include "localization/app_localization.h"
#include "panel/panel_view.h"
#include "playback/audio_player_controller.h"
#include "playback/system_playback.h"
#include "settings/settings_view.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

SolvaneApp::SolvaneApp(QObject *parent) : QObject(parent)
{
}

SolvaneApp::~SolvaneApp()
{
    // The icon holds the menu, and the views hold the two objects: they go first.
    delete m_trayIcon;
    m_settingsView.reset();
    m_panelWindow.reset();
}

void SolvaneApp::start()
{
    installApplicationAccessibility();
    m_colorScheme = std::make_unique<DesktopColorScheme>();
    connect(m_colorScheme.get(), &DesktopColorScheme::colorSchemeChanged, this,
            &SolvaneApp::applyColorScheme);

    m_trayGoneGrace.setSingleShot(true);
    m_trayGoneGrace.setInterval(trayGoneGraceMs);
    connect(&m_trayGoneGrace, &QTimer::timeout, this, [this] {
        if (!trayPresent())
            showWithoutTray();
    });
    m_trayHosts = std::make_unique<TrayHostMonitor>();
    connect(m_trayHosts.get(), &TrayHostMonitor::changed, this, &SolvaneApp::followTrayHosts);
    if (m_trayHosts->isSettled())
        decideAtStart();
    else
        connect(m_trayHosts.get(), &TrayHostMonitor::settled, this, &SolvaneApp::decideAtStart);
}

void SolvaneApp::decideAtStart()
{
    if (m_started)
        return;
    m_started = true;
    if (!trayUsable()) {
        // The audio backend loads on a thread of its own from now on; nothing here waits for it.
        initializePlaybackBackend();
        // Without a tray the panel must still be reachable: it opens as an ordinary window.
        showWithoutTray();
        return;
    }
    buildTrayIcon();
    // The audio backend loads on a thread of its own from now on; nothing here waits for it.
    // Started once the icon is up, as its loading of libraries would slow the icon's own.
    initializePlaybackBackend();
    usePanelStyle(true);
    // The catalogue and the panel wait until the icon is on the bus, and are then ready before
    // the first click.
    QTimer::singleShot(0, this, [this] {
        buildPanel();
        if (m_showPanelOnStart)
            showPanel();
    });
}

bool SolvaneApp::trayUsable() const
{
    if (m_trayHosts->statusNotifierHost())
        return QSystemTrayIcon::isSystemTrayAvailable();
    // Qt asks the StatusNotifier watcher synchronously before it falls back to XEmbed: one that
    // holds its name without answering would hold the whole application, so not now.
    return m_trayHosts->xembedTray() && !m_trayHosts->statusNotifierWatcherUnresponsive()
        && QSystemTrayIcon::isSystemTrayAvailable();
}

bool SolvaneApp::trayPresent() const
{
    switch (m_trayKind) {
    case TrayKind::statusNotifier:
        return m_trayHosts->statusNotifierHost();
    case TrayKind::xembed:
        return m_trayHosts->xembedTray();
    case TrayKind::none:
        break;
    }
    return false;
}

void SolvaneApp::followTrayHosts()
{
    if (!m_started)
        return;
    if (!m_trayIcon) {
        if (!trayUsable())
            return;
        buildTrayIcon();
    }
    if (trayPresent()) {
        m_trayGoneGrace.stop();
        // The icon is back in a tray: the window gives way to the popup (playback goes on).
        usePanelStyle(true);
        return;
    }
    // A panel that restarts comes back within moments; only a tray gone for longer brings the
    // window back.
    if (!m_trayGoneGrace.isActive()
        && !(m_panelWindow && m_panelWindow->style() == PanelWindow::Style::window))
        m_trayGoneGrace.start();
}

void SolvaneApp::showWithoutTray()
{
    buildPanel();
    usePanelStyle(false);
    m_panelWindow->showAt({});
}

void SolvaneApp::usePanelStyle(bool popup)
{
    if (!m_panelWindow)
        return;
    const auto style = popup ? PanelWindow::Style::popup : PanelWindow::Style::window;
    if (m_panelWindow->style() == style)
        return;
    // The window kind is fixed when a window is made: a new host window takes the panel over
    // (the panel, and what it shows, stay the same).
    auto replacement = std::make_unique<PanelWindow>(m_panel, style);
    if (style == PanelWindow::Style::window) {
        buildMenu();
        replacement->setContextMenu(m_menu.get());
    }
    m_panelWindow = std::move(replacement);
    followPressesOutside();
}

AudioPlayerController *SolvaneApp::audioPlayer()
{
    if (!m_audioPlayer) {
        m_audioPlayer = makeSystemAudioPlayerController();
        connect(m_audioPlayer.get(), &AudioPlayerController::objectWillChange, this,
                &SolvaneApp::updateToolTip, Qt::QueuedConnection);
    }
    return m_audioPlayer.get();
}

AppLocalization *SolvaneApp::localization()
{
    if (!m_localization) {
        audioPlayer();
        m_localization = std::make_unique<AppLocalization>();
        new LanguageFont(m_localization.get());
        // The signal comes before the new value is stored: relabel once it is.
        connect(m_localization.get(), &AppLocalization::objectWillChange, this,
                &SolvaneApp::relabelMenu, Qt::QueuedConnection);
        connect(m_localization.get(), &AppLocalization::objectWillChange, this,
                &SolvaneApp::updateToolTip, Qt::QueuedConnection);
        relabelMenu();
    }
    return m_localization.get();
}

void SolvaneApp::buildMenu()
{
    if (m_menu)
        return;
    // Labelled once the store exists, which is right after the icon is up.
    m_menu = std::make_unique<QMenu>();
    m_settingsAction = m_menu->addAction(QString(), this, &SolvaneApp::openSettings);
    m_quitAction = m_menu->addAction(QString(), qApp, &QCoreApplication::quit);
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { setMenuState(MenuState::open); });
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] { setMenuState(MenuState::justClosed); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &SolvaneApp::followApplicationState);
    relabelMenu();
}

void SolvaneApp::setMenuState(MenuState state)
{
    m_menuState = state;
    if (state != MenuState::justClosed)
        return;
    // Until the next turn of the event loop: a focus change that closed the menu is handled
    // within the same turn (followApplicationState), anything the user does comes later.
    QTimer::singleShot(0, this, [this] {
        if (m_menuState == MenuState::justClosed)
            m_menuState = MenuState::closed;
    });
}

void SolvaneApp::followApplicationState(Qt::ApplicationState state)
{
    // Qt closes every popup when the application loses the keyboard focus. The panel or the
    // settings window gives the focus up a moment after it closes, and a right click on the icon
    // in that moment has opened the menu by then, which vanished at once. The menu holds the
    // pointer and the keyboard while open, so nothing the user does moves the focus from under
    // it: it opens again where it was, and closes by the user's hand only.
    if (state != Qt::ApplicationInactive || m_menuState != MenuState::justClosed || !m_menu)
        return;
    setMenuState(MenuState::closed);
    popUpMenuSoon(m_menu->pos());
}

void SolvaneApp::popUpMenuSoon(const QPoint &at)
{
    // Once the popup that is closing now has gone.
    QTimer::singleShot(0, m_menu.get(), [menu = m_menu.get(), at] {
        if (!menu->isVisible())
            menu->popup(at);
    });
}

void SolvaneApp::buildTrayIcon()
{
    buildMenu();
    // Qt picks its StatusNotifier item when a host is there, else the XEmbed icon, once per run.
    m_trayKind = m_trayHosts->statusNotifierHost() ? TrayKind::statusNotifier : TrayKind::xembed;
    m_trayIcon = new QSystemTrayIcon(trayIconImage(ResourceLocator::main()));
    m_trayIcon->setToolTip(QStringLiteral("Solvane"));
    m_trayIcon->setContextMenu(m_menu.get());
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &SolvaneApp::onTrayActivated);
    updateToolTip();
    m_trayIcon->show();
}

void SolvaneApp::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        togglePanel();
        break;
    case QSystemTrayIcon::MiddleClick:
        if (m_audioPlayer)
            m_audioPlayer->togglePlayback();
        break;
    case QSystemTrayIcon::Context:
        // An XEmbed icon has had its menu popped up by Qt already, and most StatusNotifier
        // hosts draw the exported menu themselves; those that do not ask with ContextMenu.
        if (m_trayKind == TrayKind::statusNotifier && m_menu && !m_menu->isVisible()) {
            // On Wayland a menu with no parent window becomes a window of its own; a fixed size
            // keeps tiling compositors from spreading it over the screen.
            if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
                m_menu->setFixedSize(m_menu->sizeHint());
            m_menu->popup(QCursor::pos());
        }
        break;
    default:
        break;
    }
}

void SolvaneApp::buildPanel()
{
    if (m_panelWindow)
        return;
    AudioPlayerController *player = audioPlayer();
    AppLocalization *store = localization();
    m_panel = new PanelView(player, store);
    m_panel->setColorScheme(m_colorScheme->colorScheme());
    const bool popup = m_trayIcon && trayPresent();
    m_panelWindow = std::make_unique<PanelWindow>(
        m_panel, popup ? PanelWindow::Style::popup : PanelWindow::Style::window);
    followPressesOutside();
    if (!popup) {
        // The ordinary window has no tray icon to carry the menu: it offers it on right click.
        buildMenu();
        m_panelWindow->setContextMenu(m_menu.get());
    }
}

void SolvaneApp::followPressesOutside()
{
    // A right click on the XEmbed icon while the panel is open closes the panel, and Qt gives
    // that press to no one else on X11: the menu opens, as the same click does with the panel
    // closed. (StatusNotifier hosts see the click themselves.)
    connect(m_panelWindow.get(), &PanelWindow::pressedOutside, this,
            [this](const QPoint &at, Qt::MouseButton button) {
                if (button != Qt::RightButton || m_trayKind != TrayKind::xembed || !m_trayIcon || !m_menu
                    || !m_trayIcon->geometry().contains(at))
                    return;
                popUpMenuSoon(at);
            });
}

void SolvaneApp::showPanel()
{
    // Until the desktop has said whether it has a tray, the panel's window kind is not known.
    if (!m_started) {
        m_showPanelOnStart = true;
        return;
    }
    buildPanel();
    m_panelWindow->showAt(panelAnchor());
}

void SolvaneApp::togglePanel()
{
    buildPanel();
    if (m_panelWindow->isVisible()) {
        m_panelWindow->hide();
        return;
    }
    if (m_panelWindow->justClosed())
        return;
    m_panelWindow->showAt(panelAnchor());
}

void SolvaneApp::openSettings()
{
    if (!m_settingsView) {
        m_settingsView = std::make_unique<SettingsView>(localization());
        m_settingsView->setColorScheme(m_colorScheme->colorScheme());
    }
    m_settingsView->setWindowTitle(localization()->text(L10nKey::settingsTitle));
    m_settingsView->show();
    m_settingsView->raise();
    m_settingsView->activateWindow();
}

void SolvaneApp::relabelMenu()
{
    if (!m_menu || !m_localization)
        return;
    m_settingsAction->setText(m_localization->text(L10nKey::settingsTitle));
    m_quitAction->setText(m_localization->text(L10nKey::quit));
    if (m_settingsView)
        m_settingsView->setWindowTitle(m_localization->text(L10nKey::settingsTitle));
}

void SolvaneApp::updateToolTip()
{
    if (!m_trayIcon || !m_audioPlayer || !m_localization)
        return;
    // Hovering the icon tells what plays without opening the panel.
    QString tip = QStringLiteral("Solvane");
    const auto &track = m_audioPlayer->currentTrack();
    if (m_audioPlayer->isPlaying() && track && m_audioPlayer->currentMood())
        tip = track->title() + QStringLiteral(" — ")
            + m_localization->moodTitle(*m_audioPlayer->currentMood());
    if (m_trayIcon->toolTip() != tip)
        m_trayIcon->setToolTip(tip);
}

void SolvaneApp::applyColorScheme(ColorScheme scheme)
{
    // Both windows change in the same turn of the event loop, so they never disagree on screen.
    if (m_panel)
        m_panel->setColorScheme(scheme);
    if (m_settingsView)
        m_settingsView->setColorScheme(scheme);
}

QRect SolvaneApp::panelAnchor() const
{
    // StatusNotifier hosts do not tell the item where it sits, so the geometry is mostly
    // invalid there; the cursor at the time of the click is then the best anchor.
    if (m_trayIcon) {
        const QRect geometry = m_trayIcon->geometry();
        if (geometry.isValid() && !geometry.isEmpty())
            return geometry;
    }
    return {QCursor::pos(), QSize(1, 1)};
}
