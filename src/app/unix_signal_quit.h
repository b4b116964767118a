#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit of the event loop (exit code 0). The
// handler only writes a byte to a pipe; the loop reads it and quits.
class UnixSignalQuit : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalQuit(QObject *parent = nullptr);
    ~UnixSignalQuit() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
