#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a normal end of the run (exit code 0).
//
// installHandlers() comes first in main(), before anything that can block (the X connection,
// the bus): a signal that arrives before the event loop runs ends the process at once with
// exit code 0, as nothing has been started that needs an orderly end. Once the loop runs (an
// object of this class exists and its loop has turned once), the handler only writes a byte to
// a pipe, and the loop reads it and quits.
class UnixSignalQuit : public QObject
{
    Q_OBJECT
public:
    static void installHandlers();

    explicit UnixSignalQuit(QObject *parent = nullptr);
    ~UnixSignalQuit() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
