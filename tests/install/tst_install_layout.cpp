// `cmake --install` into a temporary prefix: the desktop application's files land where the
// desktop looks for them, the shipped content comes along whole, and the desktop's own
// validators accept what was installed.

#include "install_prefix.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class TestInstallLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedFile_data();
    void installedFile();
    void themeIcon_data();
    void themeIcon();
    void shippedContent_data();
    void shippedContent();
    void validator_data();
    void validator();

private:
    std::unique_ptr<InstallPrefix> m_prefix;
};

void TestInstallLayout::initTestCase()
{
    m_prefix = std::make_unique<InstallPrefix>();
    QVERIFY2(m_prefix->ok(), qPrintable(m_prefix->log()));
}

void TestInstallLayout::installedFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("executable");
    QTest::newRow("binary") << "bin/solvane" << true;
    QTest::newRow("desktop entry") << "share/applications/solvane.desktop" << false;
    QTest::newRow("metainfo") << "share/metainfo/org.solvane.Solvane.metainfo.xml" << false;
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/solvane.svg" << false;
    QTest::newRow("copyright") << "share/doc/solvane/copyright" << false;
}

void TestInstallLayout::installedFile()
{
    QFETCH(QString, relative);
    QFETCH(bool, executable);
    const QFileInfo info(m_prefix->path(relative));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstallLayout::themeIcon_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestInstallLayout::themeIcon()
{
    QFETCH(int, size);
    const QString path =
        m_prefix->path(QStringLiteral("share/icons/hicolor/%1x%1/apps/solvane.png").arg(size));
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    // Drawn, not blank: the disc covers the centre and the corners stay clear.
    QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 200);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestInstallLayout::shippedContent_data()
{
    QTest::addColumn<QString>("relative");
    const QDir resources(QStringLiteral(SOLVANE_SOURCE_RESOURCES));
    for (const QString &name : {QStringLiteral("PreviewAudio"), QStringLiteral("CoverImages"),
                                QStringLiteral("symbols"), QStringLiteral("MenuBarIcon.png"),
                                QStringLiteral("MenuBarIcon@2x.png")}) {
        const QFileInfo info(resources.filePath(name));
        if (info.isFile()) {
            QTest::newRow(qPrintable(name)) << name;
        } else if (info.isDir()) {
            QDirIterator it(info.filePath(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString relative = resources.relativeFilePath(it.next());
                QTest::newRow(qPrintable(relative)) << relative;
            }
        }
    }
}

void TestInstallLayout::shippedContent()
{
    QFETCH(QString, relative);
    const QFileInfo source(QDir(QStringLiteral(SOLVANE_SOURCE_RESOURCES)).filePath(relative));
    const QFileInfo installed(m_prefix->path(QStringLiteral("share/solvane/") + relative));
    QVERIFY2(installed.isFile(), qPrintable(installed.filePath()));
    QCOMPARE(installed.size(), source.size());
}

void TestInstallLayout::validator_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QString desktop = m_prefix->path(QStringLiteral("share/applications/solvane.desktop"));
    const QString metainfo =
        m_prefix->path(QStringLiteral("share/metainfo/org.solvane.Solvane.metainfo.xml"));
    QTest::newRow("desktop-file-validate") << "desktop-file-validate" << QStringList{desktop};
    QTest::newRow("appstreamcli validate")
        << "appstreamcli" << QStringList{"validate", "--no-net", metainfo};
    // The tree check also follows the launchable to the desktop entry and its icon.
    QTest::newRow("appstreamcli validate-tree")
        << "appstreamcli" << QStringList{"validate-tree", "--no-net", m_prefix->path()};
}

void TestInstallLayout::validator()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QString executable = QStandardPaths::findExecutable(program);
    QVERIFY2(!executable.isEmpty(), qPrintable(program + " is not installed"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, arguments);
    QVERIFY(process.waitForFinished(120000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             output.constData());
    // desktop-file-validate reports hints with exit status 0; none are expected either.
    QVERIFY2(!output.contains("error:") && !output.contains("warning:"), output.constData());
}

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "tst_install_layout.moc"
