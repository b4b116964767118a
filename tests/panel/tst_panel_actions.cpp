// What clicks and keys on the real panel widgets do to a controller over the fake player, and
// how the texts follow the controller and the language.
#include "playback_fakes.h"

#include "localization/app_localization.h"
#include "panel/footer_card.h"
#include "panel/panel_view.h"
#include "panel/mode_button.h"
#include "panel/mode_selector_row.h"
#include "panel/now_playing_card.h"
#include "panel/quit_button.h"
#include "panel/transport_button.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestPanelActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void modeButtonClickRules();
    void clickAnywhereInCell();
    void playWithoutModeStartsFocus();
    void playAfterPauseStartsModeAnew();
    void stepsDoNothingBeforeMode();
    void stepsWrapAround();
    void languageRelabels();
    void longTitleIsElided();
    void keyboard();
    void repaintsWhatChanged();
    void unchangedProgressIsNotRepainted();
    void quitEndsEventLoop();

private:
    void clickMode(int index);
    void clickTransport(TransportButton *button);
    ModeButton *modeButton(int index) const { return m_panel->modeSelector()->buttons()[index]; }
    NowPlayingCard *card() const { return m_panel->nowPlayingCard(); }
    AudioPlayerController &controller() const { return *m_rig->controller; }

    std::unique_ptr<FakePlaybackRig> m_rig;
    std::unique_ptr<AppLocalization> m_localization;
    std::unique_ptr<PanelView> m_panel;
};

void TestPanelActions::init()
{
    m_rig = std::make_unique<FakePlaybackRig>();
    m_localization = std::make_unique<AppLocalization>(LocalizationSources{});
    m_localization->setLanguageOption(AppLanguageOption::english);
    m_panel = std::make_unique<PanelView>(m_rig->controller.get(), m_localization.get());
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

void TestPanelActions::cleanup()
{
    m_panel.reset();
    m_localization.reset();
    m_rig.reset();
}

void TestPanelActions::clickMode(int index)
{
    ModeButton *button = modeButton(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->cellRect().center().toPoint());
}

void TestPanelActions::clickTransport(TransportButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(17, 17));
}

void TestPanelActions::modeButtonClickRules()
{
    // Left to right: Focus, Tempo, Create, Relax.
    clickMode(0);
    QCOMPARE(controller().currentMood(), Mood::focus);
    QVERIFY(controller().isPlaying());
    QCOMPARE(controller().playlistPositionText(), "1 / 16");
    QCOMPARE(modeButton(0)->currentSymbolName(), "scope");
    QCOMPARE(card()->displayedTitle(), controller().currentTrack()->title());
    QCOMPARE(card()->playPauseButton()->currentSymbolName(), "pause.fill");
    FakePlayer *player = m_rig->output->lastPlayer();
    const QUuid first = controller().currentTrack()->id();

    clickMode(0);
    QVERIFY(!controller().isPlaying());
    QCOMPARE(modeButton(0)->currentSymbolName(), "play.fill");
    QCOMPARE(card()->playPauseButton()->currentSymbolName(), "play.fill");

    // Resumes the same player where it stopped, no new track start.
    player->fakeCurrentTime = 42;
    clickMode(0);
    QVERIFY(controller().isPlaying());
    QCOMPARE(m_rig->output->lastPlayer(), player);
    QCOMPARE(m_rig->output->players.size(), 1);
    QCOMPARE(controller().currentTrack()->id(), first);
    QCOMPARE(modeButton(0)->currentSymbolName(), "scope");

    clickMode(1);
    QCOMPARE(controller().currentMood(), Mood::tempo);
    QVERIFY(controller().isPlaying());
    QCOMPARE(controller().playlistPositionText(), "1 / 16");
    QCOMPARE(controller().currentTrack()->mood(), Mood::tempo);
    QCOMPARE(modeButton(0)->currentSymbolName(), "scope");
}

void TestPanelActions::clickAnywhereInCell()
{
    // The corner of the cell lies outside the disc but is still the button.
    ModeButton *button = modeButton(3);
    const QPoint corner = button->cellRect().topLeft().toPoint() + QPoint(1, 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, corner);
    QCOMPARE(controller().currentMood(), Mood::relaxation);
}

void TestPanelActions::playWithoutModeStartsFocus()
{
    QCOMPARE(card()->displayedTitle(), "Select a mode");
    clickTransport(card()->playPauseButton());
    QCOMPARE(controller().currentMood(), Mood::focus);
    QVERIFY(controller().isPlaying());
    QCOMPARE(controller().playlistPositionText(), "1 / 16");
    QTRY_COMPARE(card()->playPauseButton()->accessibleName(), "Pause");
}

void TestPanelActions::playAfterPauseStartsModeAnew()
{
    clickMode(2);
    const QUuid first = controller().currentTrack()->id();
    clickTransport(card()->nextButton());
    QCOMPARE(controller().playlistPositionText(), "2 / 16");
    const int opened = m_rig->output->openedPaths.size();

    clickTransport(card()->playPauseButton());
    QVERIFY(!controller().isPlaying());
    QTRY_COMPARE(card()->playPauseButton()->accessibleName(), "Play");

    // Not a resume: the mode starts again from its first track with a new player.
    clickTransport(card()->playPauseButton());
    QVERIFY(controller().isPlaying());
    QCOMPARE(controller().currentMood(), Mood::creative);
    QCOMPARE(controller().playlistPositionText(), "1 / 16");
    QCOMPARE(controller().currentTrack()->id(), first);
    QCOMPARE(m_rig->output->openedPaths.size(), opened + 1);
}

void TestPanelActions::stepsDoNothingBeforeMode()
{
    QSignalSpy changes(&controller(), &AudioPlayerController::objectWillChange);
    clickTransport(card()->previousButton());
    clickTransport(card()->nextButton());
    QVERIFY(!controller().currentTrack());
    QCOMPARE(controller().playlistPositionText(), "1 / 3");
    QVERIFY(m_rig->output->openedPaths.isEmpty());
    QCOMPARE(changes.count(), 0);
}

void TestPanelActions::stepsWrapAround()
{
    clickMode(0);
    clickTransport(card()->previousButton());
    QCOMPARE(controller().playlistPositionText(), "16 / 16");
    clickTransport(card()->nextButton());
    QCOMPARE(controller().playlistPositionText(), "1 / 16");
}

void TestPanelActions::languageRelabels()
{
    QuitButton *quit = m_panel->footerCard()->quitButton();
    m_localization->setLanguageOption(AppLanguageOption::japanese);
    QTRY_COMPARE(quit->text(), QStringLiteral("終了"));
    QCOMPARE(quit->accessibleName(), QStringLiteral("終了"));
    QCOMPARE(modeButton(3)->accessibleName(), QStringLiteral("リラックス"));
    for (ModeButton *button : m_panel->modeSelector()->buttons())
        QCOMPARE(button->accessibleName(), m_localization->moodTitle(button->mood()));
    QCOMPARE(card()->displayedTitle(), m_localization->text(L10nKey::selectMode));

    m_localization->setLanguageOption(AppLanguageOption::chineseSimplified);
    QTRY_COMPARE(quit->text(), QStringLiteral("退出"));
    QCOMPARE(modeButton(0)->accessibleName(), m_localization->moodTitle(Mood::focus));
}

void TestPanelActions::longTitleIsElided()
{
    const QString longTitle = QStringLiteral("A very long title that cannot possibly fit on one line");
    std::map<Mood, QList<Track>> library{{Mood::focus, {makeTestTrack(Mood::focus, 1, longTitle)}}};
    m_panel.reset();
    m_rig = std::make_unique<FakePlaybackRig>(library);
    m_panel = std::make_unique<PanelView>(m_rig->controller.get(), m_localization.get());
    controller().selectMood(Mood::focus);

    const QString shown = m_panel->nowPlayingCard()->displayedTitle();
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(longTitle.startsWith(shown.chopped(1)));
    QFont font = m_panel->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    QVERIFY(QFontMetricsF(font).horizontalAdvance(shown) <= 278);
    // Track titles are shown as stored, whatever the language.
    m_localization->setLanguageOption(AppLanguageOption::japanese);
    QCOMPARE(m_panel->nowPlayingCard()->displayedTitle(), shown);
}

void TestPanelActions::keyboard()
{
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    modeButton(0)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(modeButton(0)->hasFocus());

    // Tab walks the buttons in reading order.
    const QList<QWidget *> order{modeButton(1), modeButton(2), modeButton(3),
                                 card()->previousButton(), card()->playPauseButton(),
                                 card()->nextButton(), m_panel->footerCard()->quitButton()};
    for (QWidget *expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Space and Enter press.
    modeButton(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(modeButton(1), Qt::Key_Space);
    QCOMPARE(controller().currentMood(), Mood::tempo);
    QVERIFY(controller().isPlaying());
    QTest::keyClick(modeButton(1), Qt::Key_Return);
    QVERIFY(!controller().isPlaying());
    QTest::keyClick(modeButton(1), Qt::Key_Enter);
    QVERIFY(controller().isPlaying());
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

void TestPanelActions::repaintsWhatChanged()
{
    // Activation repaints every widget; let it happen first.
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    clickMode(0);
    FakePlayer *player = m_rig->output->lastPlayer();
    player->fakeDuration = 100;
    QCoreApplication::processEvents();
    PaintCounter modePaints(modeButton(1));
    PaintCounter cardPaints(card());

    // A progress tick repaints the bar, not the rest of the panel.
    player->fakeCurrentTime = 30;
    controller().refreshProgress();
    QTRY_VERIFY(cardPaints.paints > 0);
    QCoreApplication::processEvents();
    QCOMPARE(modePaints.paints, 0);

    // A change of what is playing repaints every section.
    clickMode(1);
    QTRY_VERIFY(modePaints.paints > 0);
    QCOMPARE(modeButton(1)->currentSymbolName(), "metronome");

    const int before = modePaints.paints;
    m_localization->setLanguageOption(AppLanguageOption::japanese);
    QTRY_VERIFY(modePaints.paints > before);
}

void TestPanelActions::unchangedProgressIsNotRepainted()
{
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    clickMode(0);
    FakePlayer *player = m_rig->output->lastPlayer();
    player->fakeDuration = 100;
    player->fakeCurrentTime = 30;
    controller().refreshProgress();
    clickMode(0); // pause
    QVERIFY(!controller().isPlaying());
    QTRY_VERIFY(!m_panel->nowPlayingCard()->playPauseButton()->accessibleName().isEmpty());
    QCoreApplication::processEvents();
    PaintCounter cardPaints(card());

    // Paused, the controller's ticks change nothing on screen: no paint at all.
    for (int tick = 0; tick < 3; ++tick) {
        controller().refreshProgress();
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    QCOMPARE(cardPaints.paints, 0);

    // A real change of the fill is painted.
    player->fakeCurrentTime = 31;
    controller().refreshProgress();
    QTRY_VERIFY(cardPaints.paints > 0);
}

void TestPanelActions::quitEndsEventLoop()
{
    clickMode(0);
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, this, [this] {
        QuitButton *quit = m_panel->footerCard()->quitButton();
        QTest::mouseClick(quit, Qt::LeftButton, {}, quit->rect().center());
    });
    // The quit control ends a running event loop, as exec() in the application.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
}

QTEST_MAIN(TestPanelActions)
#include "tst_panel_actions.moc"
