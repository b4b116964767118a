#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QMenu;

// The window that hosts the panel. As a popup it is frameless, opens next to an anchor and
// closes when it loses focus or on Escape; as an ordinary window (no tray on this desktop) it is
// titled "Solvane" and closing it quits the application. Either way it only hosts: the panel
// draws and handles everything inside.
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

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Style m_style;
    QMenu *m_contextMenu = nullptr;
    QElapsedTimer m_sinceHidden;
};
