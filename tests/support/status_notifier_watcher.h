#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>

// A desktop panel's StatusNotifier watcher, on a bus connection of its own, for tests and
// benchmarks that run the real application. Qt only puts its tray item on the bus when the
// watcher says a host is there, and it reads that property through introspection; both come
// from the exported property and slots here. Owns a well-known name: users run on a bus of
// their own (PrivateBus, PrivateDesktop).
class StatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    StatusNotifierWatcher();
    ~StatusNotifierWatcher() override;

    static QString serviceName();

    bool isRegistered() const { return m_registered; }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_items; }

    // The last item that registered; empty until one does.
    QString itemService() const { return m_itemService; }
    QString itemPath() const { return m_itemPath; }
    void forgetItem();

    // The registered item's IconPixmap property, as a host reads it: one image per size the
    // item offers (empty when it cannot be read).
    QList<QImage> itemIconPixmaps();
    // An item's pixmap array, a(iiay): width, height and ARGB32 pixels in network byte order,
    // as IconPixmap and the tool tip carry it. Entries whose size does not add up are skipped.
    static QList<QImage> readPixmaps(const QDBusArgument &argument);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &serviceOrPath);
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_connection;
    QStringList m_items;
    QString m_itemService;
    QString m_itemPath;
    bool m_registered = false;
};
