// The private desktop the desktop tests run on: its X server takes every connection, including
// one that comes as another client leaves. (An X server that resets when its last client goes
// refuses connections for a moment: a program started right after another had quit could not
// open its display.)

#include "private_desktop.h"

#include <QTemporaryFile>
#include <QtTest>

#include <xcb/xcb.h>

#include <atomic>
#include <thread>
#include <vector>

class TestPrivateDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displayTakesClientsAsOthersLeave();
};

void TestPrivateDesktop::displayTakesClientsAsOthersLeave()
{
    PrivateDesktop desktop;
    const QString error = desktop.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QByteArray display = desktop.display().toLatin1();
    // The X authority file named outright: found from HOME, its name is built in a buffer that
    // all threads share.
    QTemporaryFile authority;
    QVERIFY(authority.open());
    qputenv("XAUTHORITY", authority.fileName().toLocal8Bit());

    // Short-lived clients side by side, each connecting and leaving at once, so that the server
    // is often left without clients while another one connects.
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 6; ++i) {
        clients.emplace_back([&] {
            for (int j = 0; j < 60; ++j) {
                xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
                if (xcb_connection_has_error(connection))
                    ++refused;
                xcb_disconnect(connection);
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    QCOMPARE(refused.load(), 0);
}

QTEST_GUILESS_MAIN(TestPrivateDesktop)
#include "tst_private_desktop.moc"
