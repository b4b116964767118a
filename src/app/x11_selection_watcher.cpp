#include "app/x11_selection_watcher.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

X11SelectionWatcher::X11SelectionWatcher(const QList<QByteArray> &selections, QObject *parent)
    : QObject(parent)
{
    for (qsizetype i = 0; i < selections.size(); ++i)
        m_selections.append(Selection{});

    // (qGuiApp would be a bad cast in a process with a plain QCoreApplication.)
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    // Qt has asked for XFixes on this connection already; asking again is harmless and makes
    // the version this code needs explicit.
    std::free(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION,
                                             XCB_XFIXES_MINOR_VERSION),
        nullptr));
    m_xfixesEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;

    const int screenNumber = x11->display() ? XDefaultScreen(x11->display()) : 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    const xcb_window_t root = screens.data->root;

    QList<xcb_intern_atom_cookie_t> atomCookies;
    for (const QByteArray &selection : selections) {
        const QByteArray name = QString::fromLatin1(selection).arg(screenNumber).toLatin1();
        atomCookies.append(xcb_intern_atom(connection, false, name.size(), name.constData()));
    }
    for (qsizetype i = 0; i < atomCookies.size(); ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, atomCookies[i], nullptr);
        if (reply)
            m_selections[i].atom = reply->atom;
        std::free(reply);
    }

    // The events first, then the owners as they are now: no change between the two is lost.
    QCoreApplication::instance()->installNativeEventFilter(this);
    const uint32_t mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    QList<xcb_get_selection_owner_cookie_t> ownerCookies;
    for (const Selection &selection : std::as_const(m_selections)) {
        if (selection.atom)
            xcb_xfixes_select_selection_input(connection, root, selection.atom, mask);
        ownerCookies.append(xcb_get_selection_owner(connection, selection.atom));
    }
    for (qsizetype i = 0; i < ownerCookies.size(); ++i) {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(connection, ownerCookies[i], nullptr);
        if (reply && m_selections[i].atom)
            m_selections[i].owner = reply->owner;
        std::free(reply);
    }
    xcb_flush(connection);
    m_active = true;
}

X11SelectionWatcher::~X11SelectionWatcher()
{
    if (m_active && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11SelectionWatcher::isOwned(int index) const
{
    return index >= 0 && index < m_selections.size() && m_selections[index].owner != 0;
}

bool X11SelectionWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != m_xfixesEvent)
        return false;
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    for (qsizetype i = 0; i < m_selections.size(); ++i) {
        Selection &selection = m_selections[i];
        if (selection.atom != notify->selection)
            continue;
        const quint32 owner =
            notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify->owner : 0;
        const bool wasOwned = selection.owner != 0;
        selection.owner = owner;
        // A new owner replacing an old one (a panel restarting fast) also counts: the tray
        // window is another one, and icons dock again.
        if (wasOwned != (owner != 0) || owner != 0)
            Q_EMIT ownerChanged(int(i), owner != 0);
    }
    // Qt follows some of these selections too: the event goes on to it.
    return false;
}
