#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// One Solvane per session: the first process owns a well-known name on the session bus and
// answers ShowPanel on it; a later one asks the first to show its panel and then ends.
// Without a session bus every process runs on its own.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.solvane.Solvane")
public:
    enum class Outcome {
        primary,     // this process runs the application
        handedOver,  // the running one was asked to show its panel; end with success
        noAnswer,    // the name is taken but its owner did not answer; end with failure
    };

    explicit SingleInstance(QDBusConnection connection = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString serviceName();
    static QString objectPath();

    // Takes the name, or hands over to its owner; waits at most answerTimeoutMs for the owner.
    Outcome claim(int answerTimeoutMs = 3000);

public Q_SLOTS:
    // Called over the bus by a second start.
    Q_SCRIPTABLE void ShowPanel();

Q_SIGNALS:
    void showPanelRequested();

private:
    QDBusConnection m_connection;
    bool m_ownsName = false;
};
