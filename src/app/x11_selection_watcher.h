#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>
#include <QObject>

// Follows who owns some X11 selections of the default screen (the XEmbed tray's
// _NET_SYSTEM_TRAY_S<n>, the compositing manager's _NET_WM_CM_S<n>) through XFixes'
// selection-owner events on Qt's own connection. Off X11 (Wayland, offscreen) nothing is
// watched and every selection reads as unowned.
class X11SelectionWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // The names may hold "%1" for the screen number, as in "_NET_SYSTEM_TRAY_S%1".
    explicit X11SelectionWatcher(const QList<QByteArray> &selections, QObject *parent = nullptr);
    ~X11SelectionWatcher() override;

    // True on X11 with XFixes, where the owners can be followed.
    bool isActive() const { return m_active; }
    bool isOwned(int index) const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void ownerChanged(int index, bool owned);

private:
    struct Selection
    {
        quint32 atom = 0;
        quint32 owner = 0;
    };

    bool m_active = false;
    quint8 m_xfixesEvent = 0;
    QList<Selection> m_selections;
};
