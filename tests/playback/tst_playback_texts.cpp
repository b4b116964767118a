#include "playback/console_line.h"
#include "playback/playback_time.h"

#include <QTest>

#include <limits>

class TestPlaybackTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatPlaybackTime_data();
    void formatPlaybackTime();
    void debugQuoted_data();
    void debugQuoted();
};

void TestPlaybackTexts::formatPlaybackTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0:00";
    QTest::newRow("0.4 rounds down") << 0.4 << "0:00";
    QTest::newRow("59.5 rounds up") << 59.5 << "1:00";
    QTest::newRow("61") << 61.0 << "1:01";
    QTest::newRow("no hours field") << 3725.0 << "62:05";
    QTest::newRow("negative") << -12.0 << "0:00";
    QTest::newRow("-0.5 away from zero") << -0.5 << "0:00";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0:00";
    QTest::newRow("nan") << qQNaN() << "0:00";
}

void TestPlaybackTexts::formatPlaybackTime()
{
    QFETCH(double, seconds);
    QTEST(::formatPlaybackTime(seconds), "text");
}

void TestPlaybackTexts::debugQuoted_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "Missing bundled track Rain Veil" << "\"Missing bundled track Rain Veil\"";
    QTest::newRow("quotes") << "Say \"hi\"" << "\"Say \\\"hi\\\"\"";
    QTest::newRow("backslash") << "a\\b" << "\"a\\\\b\"";
    QTest::newRow("single quote kept") << "it's" << "\"it's\"";
    QTest::newRow("newline, return, tab") << "a\nb\rc\td" << "\"a\\nb\\rc\\td\"";
    QTest::newRow("nul") << QString(QChar(0)) << "\"\\0\"";
    QTest::newRow("other control") << QString(QChar(0x1b)) + QChar(0x7f) << "\"\\u{1b}\\u{7f}\"";
    QTest::newRow("unicode kept") << "Solvane • 集中 🎧" << "\"Solvane • 集中 🎧\"";
}

void TestPlaybackTexts::debugQuoted()
{
    QFETCH(QString, message);
    QTEST(::debugQuoted(message), "quoted");
}

QTEST_GUILESS_MAIN(TestPlaybackTexts)
#include "tst_playback_texts.moc"
