#include "app/solvane_app.h"

#include "app/desktop_color_scheme.h"
#include "app/panel_window.h"
#include "library/resource_locator.h"
#include "localization/app_localization.h"
#include "panel/panel_view.h"
#include "playback/audio_player_controller.h"
#include "playback/system_playback.h"
#include "settings/settings_view.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QTimer>

namespace {
QIcon menuBarIcon()
{
    const QString path = ResourceLocator::main().pathForResource(
        QStringLiteral("MenuBarIcon"), QStringLiteral("png"), QString());
    // QIcon picks up MenuBarIcon@2x.png beside it for HiDPI panels.
    QIcon icon(path);
    if (icon.isNull()) {
        // The tray refuses an item without an icon; a blank one keeps the item reachable.
        QPixmap blank(22, 22);
        blank.fill(Qt::transparent);
        icon = QIcon(blank);
    }
    return icon;
}
} // namespace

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
    m_colorScheme = std::make_unique<DesktopColorScheme>();
    connect(m_colorScheme.get(), &DesktopColorScheme::colorSchemeChanged, this,
            &SolvaneApp::applyColorScheme);

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the panel must still be reachable: it opens as an ordinary window.
        buildPanel();
        m_panelWindow->showAt({});
        return;
    }
    buildTrayIcon();
    m_trayIcon->show();
    // Everything slow waits until the icon is on the bus: the audio backend, the catalogue and
    // the panel, which is then ready before the first click.
    QTimer::singleShot(0, this, [this] { buildPanel(); });
}

AudioPlayerController *SolvaneApp::audioPlayer()
{
    if (!m_audioPlayer) {
        if (!m_backendInitialized) {
            m_backendInitialized = true;
            initializePlaybackBackend();
        }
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
    relabelMenu();
}

void SolvaneApp::buildTrayIcon()
{
    buildMenu();
    m_trayIcon = new QSystemTrayIcon(menuBarIcon());
    m_trayIcon->setToolTip(QStringLiteral("Solvane"));
    m_trayIcon->setContextMenu(m_menu.get());
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    togglePanel();
            });
}

void SolvaneApp::buildPanel()
{
    if (m_panelWindow)
        return;
    AudioPlayerController *player = audioPlayer();
    AppLocalization *store = localization();
    m_panel = new PanelView(player, store);
    m_panel->setColorScheme(m_colorScheme->colorScheme());
    const auto style = m_trayIcon ? PanelWindow::Style::popup : PanelWindow::Style::window;
    m_panelWindow = std::make_unique<PanelWindow>(m_panel, style);
    if (style == PanelWindow::Style::window) {
        // The ordinary window has no tray icon to carry the menu: it offers it on right click.
        buildMenu();
        m_panelWindow->setContextMenu(m_menu.get());
    }
}

void SolvaneApp::showPanel()
{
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
