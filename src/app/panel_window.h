#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QMenu;
class X11SelectionWatcher;

// The window that hosts the panel. As a popup it is frameless, opens next to an anchor and
// closes when it loses focus or on Escape; as an ordinary window (no tray on this desktop) it is
// titled "Solvane" and closing it quits the application. Either way it only hosts: the panel
// draws and handles everything inside.
//
// The popup's corners outside the panel's rounded outline are see-through where a compositing
// manager runs (the owner of _NET_WM_CM_S<n>). Without one nothing would blend them and they
// would show black, so the popup is then shaped to the outline instead; it follows a
// compositor starting and stopping.
class PanelWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Style { popup, window };

    PanelWindow(QWidget *panel, Style style, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    // Shows the popup beside the anchor rectangle (global coordinates), clamped to its screen.
    void showAt(const QRect &anchor);
    // True for a short while after the popup closed by itself. The click on the tray icon that
    // took the focus away arrives just after the close and must not open it again.
    bool justClosed() const;
    // A context menu (settings, quit) for the ordinary window, which has no tray icon to hold it.
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }
    // True while the popup is cut to the panel's outline (X11 without a compositing manager).
    bool isShapedToOutline() const { return !mask().isEmpty(); }

Q_SIGNALS:
    // A press outside the popup, which closes it (global coordinates). On X11 the press goes no
    // further: whoever owns what was pressed decides whether it does more.
    void pressedOutside(const QPoint &globalPos, Qt::MouseButton button);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateShape();

    Style m_style;
    QMenu *m_contextMenu = nullptr;
    X11SelectionWatcher *m_compositor = nullptr;
    QElapsedTimer m_sinceHidden;
};
