#include "app/panel_window.h"
#include "app/solvane_app.h"
#include "localization/app_localization.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

// The shell on Qt's offscreen platform, which has no tray: the panel opens in an ordinary window.
class TestSolvaneApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void withoutTrayShowsWindowWithLocalizedMenu();

private:
    QTemporaryDir m_config;
};

void TestSolvaneApp::initTestCase()
{
    // A preference file of its own, and a Japanese desktop language.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    qputenv("LANGUAGE", "ja");
}

void TestSolvaneApp::withoutTrayShowsWindowWithLocalizedMenu()
{
    SolvaneApp shell;
    shell.start();
    // The question to the desktop's tray is asynchronous: the window follows its answer.
    QTRY_VERIFY(shell.panelWindow());
    PanelWindow *window = shell.panelWindow();
    QCOMPARE(window->style(), PanelWindow::Style::window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Solvane"));

    // The menu offers the settings and quit in the language in force.
    QVERIFY(shell.contextMenu());
    QStringList labels;
    for (const QAction *action : shell.contextMenu()->actions())
        labels << action->text();
    QCOMPARE(labels, QStringList({shell.localization()->text(L10nKey::settingsTitle),
                                  QStringLiteral("終了")}));

    // Showing the panel again keeps the same objects and window.
    AudioPlayerController *player = shell.audioPlayer();
    shell.showPanel();
    QCOMPARE(shell.panelWindow(), window);
    QCOMPARE(shell.audioPlayer(), player);
}

QTEST_MAIN(TestSolvaneApp)
#include "tst_solvane_app.moc"
