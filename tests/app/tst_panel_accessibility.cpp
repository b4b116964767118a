// The panel as assistive technology reads it through Qt's accessibility interfaces (what the
// AT-SPI bridge serves): reachable from the application while the popup is open, the painted
// texts and the progress bar exposed, every name in the language in force.
#include "playback_fakes.h"

#include "app/application_accessibility.h"
#include "app/panel_window.h"
#include "localization/app_localization.h"
#include "panel/now_playing_card.h"
#include "panel/panel_view.h"
#include "panel/transport_button.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(AppLanguageOption)

namespace {

struct Node
{
    QAccessible::Role role;
    QString name;
    QString value;
};

void collect(QAccessibleInterface *interface, QList<Node> *nodes, int depth = 0)
{
    if (!interface || depth > 12)
        return;
    nodes->append({interface->role(), interface->text(QAccessible::Name),
                   interface->text(QAccessible::Value)});
    for (int i = 0; i < interface->childCount(); ++i) {
        QAccessibleInterface *child = interface->child(i);
        QVERIFY2(child, "a listed child must exist");
        QCOMPARE(child->parent(), interface);
        QCOMPARE(interface->indexOfChild(child), i);
        collect(child, nodes, depth + 1);
    }
}

QAccessibleInterface *childFor(QAccessibleInterface *parent, QObject *object)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i) && parent->child(i)->object() == object)
            return parent->child(i);
    }
    return nullptr;
}

QStringList namesWithRole(const QList<Node> &nodes, QAccessible::Role role)
{
    QStringList names;
    for (const Node &node : nodes) {
        if (node.role == role)
            names << node.name;
    }
    return names;
}

} // namespace

class TestPanelAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void panelIsInTheTree_data();
    void panelIsInTheTree();
    void namesFollowALanguageChange();
};

void TestPanelAccessibility::initTestCase()
{
    installApplicationAccessibility();
}

void TestPanelAccessibility::panelIsInTheTree_data()
{
    QTest::addColumn<AppLanguageOption>("option");
    QTest::addColumn<QStringList>("transport"); // previous, pause (playing), next
    QTest::addColumn<QString>("progressName");
    QTest::newRow("en") << AppLanguageOption::english << QStringList{"Previous", "Pause", "Next"}
                        << "Playback progress";
    QTest::newRow("zh-Hans") << AppLanguageOption::chineseSimplified
                             << QStringList{"上一首", "暂停", "下一首"} << "播放进度";
    QTest::newRow("zh-Hant") << AppLanguageOption::chineseTraditional
                             << QStringList{"上一首", "暫停", "下一首"} << "播放進度";
    QTest::newRow("ja") << AppLanguageOption::japanese
                        << QStringList{"前のトラック", "一時停止", "次のトラック"} << "再生位置";
}

void TestPanelAccessibility::panelIsInTheTree()
{
    QFETCH(AppLanguageOption, option);
    QFETCH(QStringList, transport);
    QFETCH(QString, progressName);

    FakePlaybackRig rig(makeTestLibrary({Mood::focus}, 3));
    AppLocalization localization{LocalizationSources{}};
    localization.setLanguageOption(option);
    auto *panel = new PanelView(rig.controller.get(), &localization);
    PanelWindow window(panel, PanelWindow::Style::popup);
    rig.controller->selectMood(Mood::focus);
    rig.output->lastPlayer()->fakeDuration = 200;
    rig.output->lastPlayer()->fakeCurrentTime = 50;
    rig.controller->refreshProgress();

    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    QVERIFY(!childFor(application, &window));

    // Open, the popup is one of the application's children, a window named after the app.
    window.showAt(QRect(400, 400, 1, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *windowNode = childFor(application, &window);
    QVERIFY2(windowNode, "the open panel must be listed under the application");
    QCOMPARE(windowNode->role(), QAccessible::Window);
    QCOMPARE(windowNode->text(QAccessible::Name), "Solvane");
    QCOMPARE(windowNode->parent(), application);

    QList<Node> nodes;
    collect(windowNode, &nodes);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(namesWithRole(nodes, QAccessible::Heading),
             QStringList{localization.text(L10nKey::nowPlaying)});
    const QString title = rig.controller->currentTrack()->title();
    const QString position = rig.controller->playlistPositionText();
    QCOMPARE(namesWithRole(nodes, QAccessible::StaticText), (QStringList{title, position}));
    for (const Node &node : nodes) {
        if (node.role == QAccessible::StaticText)
            QCOMPARE(node.value, node.name);
    }

    // Buttons in reading order: the four modes, the transport row, quit.
    QStringList buttons;
    for (Mood mood : {Mood::focus, Mood::tempo, Mood::creative, Mood::relaxation})
        buttons << localization.moodTitle(mood);
    buttons << transport << localization.text(L10nKey::quit);
    QCOMPARE(namesWithRole(nodes, QAccessible::Button), buttons);

    // The progress bar: name in the language in force, a value from 0 to 100.
    QCOMPARE(namesWithRole(nodes, QAccessible::ProgressBar), QStringList{progressName});
    QAccessibleInterface *bar = nullptr;
    QAccessibleInterface *card =
        QAccessible::queryAccessibleInterface(panel->nowPlayingCard());
    for (int i = 0; i < card->childCount(); ++i) {
        if (card->child(i)->role() == QAccessible::ProgressBar)
            bar = card->child(i);
    }
    QVERIFY(bar && bar->valueInterface());
    QCOMPARE(bar->valueInterface()->currentValue().toDouble(), 25.0);
    QCOMPARE(bar->valueInterface()->minimumValue().toDouble(), 0.0);
    QCOMPARE(bar->valueInterface()->maximumValue().toDouble(), 100.0);
    QCOMPARE(bar->text(QAccessible::Value), "25%");
    // Where it is painted, on the screen.
    const QRectF barRect = panel->nowPlayingCard()->progressBarRect();
    QCOMPARE(bar->rect().topLeft(),
             panel->nowPlayingCard()->mapToGlobal(barRect.topLeft().toPoint()));
    QCOMPARE(card->childAt(bar->rect().center().x(), bar->rect().center().y()), bar);

    // Closed, it leaves the tree again.
    window.hide();
    QVERIFY(!childFor(application, &window));
}

void TestPanelAccessibility::namesFollowALanguageChange()
{
    FakePlaybackRig rig(makeTestLibrary({Mood::focus}, 3));
    AppLocalization localization{LocalizationSources{}};
    localization.setLanguageOption(AppLanguageOption::english);
    PanelView panel(rig.controller.get(), &localization);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    NowPlayingCard *card = panel.nowPlayingCard();
    QCOMPARE(card->playPauseButton()->accessibleName(), "Play");

    localization.setLanguageOption(AppLanguageOption::japanese);
    QTRY_COMPARE(card->playPauseButton()->accessibleName(), "再生");
    QCOMPARE(card->previousButton()->accessibleName(), "前のトラック");
    QCOMPARE(card->nextButton()->accessibleName(), "次のトラック");
    QAccessibleInterface *cardNode = QAccessible::queryAccessibleInterface(card);
    QCOMPARE(cardNode->child(0)->text(QAccessible::Name), localization.text(L10nKey::nowPlaying));
    QCOMPARE(cardNode->child(1)->text(QAccessible::Name), "再生位置");

    rig.controller->selectMood(Mood::focus);
    QTRY_COMPARE(card->playPauseButton()->accessibleName(), "一時停止");
}

QTEST_MAIN(TestPanelAccessibility)
#include "tst_panel_accessibility.moc"
