#include "app/panel_window.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

class TestPanelWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void popupStaysOnScreenAndClosesOnEscape();
    void closingTheOrdinaryWindowQuits();
};

void TestPanelWindow::popupStaysOnScreenAndClosesOnEscape()
{
    auto *content = new QLabel(QStringLiteral("panel"));
    content->setFixedSize(338, 300);
    PanelWindow popup(content, PanelWindow::Style::popup);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // An anchor in the bottom-right corner: the popup opens above it, inside the area.
    popup.showAt(QRect(area.right() - 2, area.bottom() - 2, 1, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QCOMPARE(popup.size(), QSize(338, 300));
    QVERIFY(area.contains(popup.frameGeometry()));
    QVERIFY(!popup.justClosed());

    QTest::keyClick(&popup, Qt::Key_Escape);
    QVERIFY(!popup.isVisible());
    // The tray click that follows a close must not reopen it; a later one may.
    QVERIFY(popup.justClosed());
    QTRY_VERIFY_WITH_TIMEOUT(!popup.justClosed(), 10000);
}

void TestPanelWindow::closingTheOrdinaryWindowQuits()
{
    PanelWindow window(new QLabel(QStringLiteral("panel")), PanelWindow::Style::window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Solvane"));
    window.showAt({});
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Escape is not for the ordinary window: it stays.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());

    QTimer::singleShot(0, &window, &QWidget::close);
    // Should closing not quit, this ends the loop with a failing code instead of hanging.
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
}

QTEST_MAIN(TestPanelWindow)
#include "tst_panel_window.moc"
