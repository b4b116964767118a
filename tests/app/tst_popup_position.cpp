#include "app/popup_position.h"

#include <QTest>

class TestPopupPosition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placesBesideAnchorInsideArea_data();
    void placesBesideAnchorInsideArea();
};

void TestPopupPosition::placesBesideAnchorInsideArea_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("popup");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");

    const QSize panel(338, 400);
    // A 1280 x 800 screen with a 28-pixel panel on top: the area starts below it.
    const QRect belowTopBar(0, 28, 1280, 772);
    const QRect aboveBottomBar(0, 0, 1280, 760);

    QTest::newRow("top bar, icon mid-screen: centred under it")
        << QRect(600, 2, 24, 24) << panel << belowTopBar << QPoint(612 - 169, 30);
    QTest::newRow("top bar, icon at the right edge: kept inside")
        << QRect(1250, 2, 24, 24) << panel << belowTopBar << QPoint(1280 - 338, 30);
    QTest::newRow("top bar, icon at the left edge: kept inside")
        << QRect(2, 2, 24, 24) << panel << belowTopBar << QPoint(0, 30);
    QTest::newRow("bottom bar: opens upwards")
        << QRect(1200, 770, 24, 24) << panel << aboveBottomBar << QPoint(1280 - 338, 760 - 400);
    QTest::newRow("cursor in the upper half: just below it")
        << QRect(640, 100, 1, 1) << panel << belowTopBar << QPoint(640 - 169, 105);
    QTest::newRow("cursor in the lower half: just above it")
        << QRect(640, 700, 1, 1) << panel << belowTopBar << QPoint(640 - 169, 700 - 4 - 400);
    QTest::newRow("left-hand panel: opens to its right, level with the icon")
        << QRect(4, 380, 40, 40) << panel << QRect(48, 0, 1232, 800) << QPoint(48, 400 - 200);
    QTest::newRow("right-hand panel: opens to its left")
        << QRect(1236, 20, 40, 40) << panel << QRect(0, 0, 1232, 800) << QPoint(1232 - 338, 0);
    QTest::newRow("second screen to the right: stays on it")
        << QRect(1910, 2, 24, 24) << panel << QRect(1280, 28, 1920, 1052)
        << QPoint(1922 - 169, 30);
    QTest::newRow("popup taller than the area: top edge kept visible")
        << QRect(600, 2, 24, 24) << QSize(338, 900) << belowTopBar << QPoint(612 - 169, 28);
}

void TestPopupPosition::placesBesideAnchorInsideArea()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, popup);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);

    const QPoint position = popupPosition(anchor, popup, area);
    QCOMPARE(position, expected);
    if (popup.height() <= area.height())
        QVERIFY(area.contains(QRect(position, popup)));
}

QTEST_APPLESS_MAIN(TestPopupPosition)
#include "tst_popup_position.moc"
