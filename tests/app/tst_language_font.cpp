// Which face really draws Han characters, in the panel's and the settings window's fonts, as the
// display language changes. The test session runs with LANG=C.UTF-8, where the font fallback
// left alone picks the Japanese face for every Han character.
#include "app/language_font.h"
#include "appearance/interface_font.h"
#include "localization/app_localization.h"
#include "panel/panel_painting.h"
#include "settings/settings_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

Q_DECLARE_METATYPE(AppLanguageOption)

namespace {

// The faces that draw the text, in order of the runs.
QStringList facesDrawing(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        faces << run.rawFont().familyName();
    return faces;
}

// Han characters whose shapes differ between the three styles (bone, straight, to say).
const QString han = QStringLiteral("骨直说");

} // namespace

class TestLanguageFont : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hanFaceFollowsLanguage_data();
    void hanFaceFollowsLanguage();
    void notoCjkBaseSwapsToTheSibling();
};

void TestLanguageFont::initTestCase()
{
    for (const char *family : {"Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Sans CJK JP"})
        QVERIFY2(QFontDatabase::hasFamily(QString::fromLatin1(family)),
                 "needs fonts-noto-cjk (scripts/lib/packages.txt)");
}

void TestLanguageFont::hanFaceFollowsLanguage_data()
{
    QTest::addColumn<AppLanguageOption>("option");
    QTest::addColumn<QString>("face");
    QTest::newRow("zh-Hans") << AppLanguageOption::chineseSimplified << "Noto Sans CJK SC";
    QTest::newRow("zh-Hant") << AppLanguageOption::chineseTraditional << "Noto Sans CJK TC";
    QTest::newRow("ja") << AppLanguageOption::japanese << "Noto Sans CJK JP";
}

void TestLanguageFont::hanFaceFollowsLanguage()
{
    QFETCH(AppLanguageOption, option);
    QFETCH(QString, face);

    const QFont desktop = QApplication::font();
    const QString latinFace = facesDrawing(QStringLiteral("Focus"), desktop).value(0);
    const qreal titleHeight = QFontMetricsF(PanelPainting::font(20, QFont::DemiBold)).height();
    {
        AppLocalization localization{LocalizationSources{}};
        localization.setLanguageOption(AppLanguageOption::english);
        new LanguageFont(&localization);
        SettingsView settings(&localization);

        localization.setLanguageOption(option);
        QTRY_COMPARE(facesDrawing(han, PanelPainting::font(20, QFont::DemiBold)), QStringList{face});
        QCOMPARE(facesDrawing(han, PanelPainting::font(11, QFont::Medium)), QStringList{face});
        QCOMPARE(facesDrawing(han, settings.descriptionLabel()->font()), QStringList{face});
        QCOMPARE(facesDrawing(han, settings.languageNameLabel()->font()), QStringList{face});
        // The desktop's face still draws Latin text, and the panel's line heights stay.
        // (Qt reports the family as the font asked for it, in its spelling.)
        QCOMPARE(facesDrawing(QStringLiteral("Focus"), PanelPainting::font(20, QFont::DemiBold))
                     .join(u',').toLower(),
                 latinFace.toLower());
        QCOMPARE(QFontMetricsF(PanelPainting::font(20, QFont::DemiBold)).height(), titleHeight);

        // Another language, another face, without reopening anything.
        const AppLanguageOption other = option == AppLanguageOption::japanese
            ? AppLanguageOption::chineseSimplified
            : AppLanguageOption::japanese;
        const QString otherFace = other == AppLanguageOption::japanese ? "Noto Sans CJK JP"
                                                                       : "Noto Sans CJK SC";
        localization.setLanguageOption(other);
        QTRY_COMPARE(facesDrawing(han, settings.titleLabel()->font()), QStringList{otherFace});
        QCOMPARE(facesDrawing(han, PanelPainting::font(12, QFont::DemiBold)), QStringList{otherFace});
    }
    QApplication::setFont(desktop);
}

void TestLanguageFont::notoCjkBaseSwapsToTheSibling()
{
    // A desktop whose interface font is itself a Noto CJK face gets the matching sibling,
    // not its own Han shapes.
    QFont base(QStringLiteral("Noto Sans CJK JP"));
    base.setPixelSize(14);
    const QFont simplified = InterfaceFont::withHanStyle(base, HanStyle::simplified);
    QCOMPARE(simplified.families().value(0).toLower(), "noto sans cjk sc");
    QCOMPARE(facesDrawing(han, simplified).join(u',').toLower(), "noto sans cjk sc");
    QCOMPARE(InterfaceFont::withHanStyle(base, HanStyle::unspecified).families(), base.families());
}

QTEST_MAIN(TestLanguageFont)
#include "tst_language_font.moc"
