#include "app/panel_window.h"

#include "app/popup_position.h"
#include "app/x11_selection_watcher.h"
#include "panel/panel_view.h"

#include <QCloseEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr qint64 reopenGuardMs = 300;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The pixels inside a rounded rectangle, row by row. A corner pixel is kept only when it lies
// well inside the arc: the panel's anti-aliased edge pixels are part transparent, and without a
// compositor those would show dark.
QRegion roundedOutline(const QSize &size, int radius)
{
    radius = std::min({radius, size.width() / 2, size.height() / 2});
    QRegion region(0, radius, size.width(), size.height() - 2 * radius);
    const qreal reach = radius - 0.35;
    for (int y = 0; y < radius; ++y) {
        const qreal dy = radius - (y + 0.5);
        const qreal dx = std::sqrt(std::max(0.0, reach * reach - dy * dy));
        const int inset = int(std::ceil(radius - dx - 0.5));
        const int width = size.width() - 2 * inset;
        if (width <= 0)
            continue;
        region += QRect(inset, y, width, 1);
        region += QRect(inset, size.height() - 1 - y, width, 1);
    }
    return region;
}
} // namespace

PanelWindow::PanelWindow(QWidget *panel, Style style, QWidget *parent)
    : QWidget(parent), m_style(style)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(panel);

    if (m_style == Style::window) {
        setWindowTitle(QStringLiteral("Solvane"));
        return;
    }
    setWindowTitle(QStringLiteral("Solvane"));
    // The panel paints its own rounded background; the corners outside it stay see-through
    // where the desktop composites.
    setAttribute(Qt::WA_TranslucentBackground);
    if (onWayland()) {
        // Wayland gives clients no global positions and a parentless popup no grab: the
        // compositor places this tool window, and it closes when it is deactivated.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    } else {
        // On X11 a popup grabs the pointer and keyboard, so a click anywhere else closes it.
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        m_compositor = new X11SelectionWatcher({QByteArrayLiteral("_NET_WM_CM_S%1")}, this);
        connect(m_compositor, &X11SelectionWatcher::ownerChanged, this, &PanelWindow::updateShape);
    }
    updateShape();
}

void PanelWindow::updateShape()
{
    // Where the owner of the compositing selection cannot be known (Wayland, no XFixes), the
    // desktop is taken to compose: Wayland always does.
    const bool composited = !m_compositor || !m_compositor->isActive() || m_compositor->isOwned(0);
    if (m_style != Style::popup || composited) {
        clearMask();
        return;
    }
    setMask(roundedOutline(size(), int(PanelView::cornerRadius)));
}

void PanelWindow::showAt(const QRect &anchor)
{
    if (m_style == Style::window) {
        show();
        raise();
        activateWindow();
        return;
    }
    ensurePolished();
    const QSize size = sizeHint();
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(popupPosition(anchor, size, screen->availableGeometry()));
    show();
    raise();
    activateWindow();
}

bool PanelWindow::justClosed() const
{
    return m_sinceHidden.isValid() && !m_sinceHidden.hasExpired(reopenGuardMs);
}

void PanelWindow::changeEvent(QEvent *event)
{
    // A real popup closes itself on an outside click; the Wayland tool window needs telling.
    // A context menu opened from it takes the activation without closing it.
    if (event->type() == QEvent::ActivationChange && m_style == Style::popup && isVisible()
        && !isActiveWindow() && windowType() != Qt::Popup && !QApplication::activePopupWidget())
        hide();
    QWidget::changeEvent(event);
}

void PanelWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (m_style == Style::window && event->isAccepted())
        QCoreApplication::quit();
}

void PanelWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_style == Style::window && m_contextMenu)
        m_contextMenu->popup(event->globalPos());
}

void PanelWindow::hideEvent(QHideEvent *event)
{
    m_sinceHidden.start();
    QWidget::hideEvent(event);
}

void PanelWindow::mousePressEvent(QMouseEvent *event)
{
    if (m_style == Style::popup && !rect().contains(event->position().toPoint()))
        Q_EMIT pressedOutside(event->globalPosition().toPoint(), event->button());
    QWidget::mousePressEvent(event);
}

void PanelWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_style == Style::popup && event->matches(QKeySequence::Cancel)) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
