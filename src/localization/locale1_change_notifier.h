#pragma once

#include "localization/locale_change_notifying.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>

class QDBusMessage;

// Watches org.freedesktop.locale1 for changes of its Locale property (the system locale) and
// keeps the announced value: from the signal when it carries it, else (only invalidated) read
// back from the service before the callback runs. Silent when the bus is not there or the
// service is neither running nor activatable.
class Locale1ChangeNotifier : public QObject, public LocaleChangeNotifying
{
    Q_OBJECT
public:
    // The system bus is where locale1 lives; tests hand in a bus of their own.
    explicit Locale1ChangeNotifier(QDBusConnection connection = QDBusConnection::systemBus(),
                                   QObject *parent = nullptr);
    ~Locale1ChangeNotifier() override;

    void setCallback(std::function<void()> callback) override;
    std::optional<QStringList> announcedLocale() const override { return m_announced; }
    // Whether the notifier listens at all (bus and service found).
    bool isWatching() const { return m_watching; }

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage &message);

private:
    void readLocale();
    void announce(const QStringList &locale);

    QDBusConnection m_connection;
    std::optional<QStringList> m_announced;
    std::function<void()> m_callback;
    bool m_watching = false;
};
