#include "library/resource_locator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lookups by name, extension and subfolder in a folder of this test's own. No subfolder means the
// root itself (the tray icon sits there), never the top of the file system.
class TestResourceLocator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pathForResource_data();
    void pathForResource();

private:
    QTemporaryDir m_root;
};

void TestResourceLocator::initTestCase()
{
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    QVERIFY(root.mkpath(QStringLiteral("CoverImages")));
    QVERIFY(root.mkpath(QStringLiteral("folder.png")));
    for (const QString &name : {QStringLiteral("MenuBarIcon.png"), QStringLiteral("CoverImages/focus-01.png"),
                                QStringLiteral("noextension")}) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
}

void TestResourceLocator::pathForResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("subdirectory");
    QTest::addColumn<QString>("expected"); // relative to the root; empty: not found

    QTest::newRow("no subfolder") << "MenuBarIcon" << "png" << "" << "MenuBarIcon.png";
    QTest::newRow("null subfolder") << "MenuBarIcon" << "png" << QString() << "MenuBarIcon.png";
    QTest::newRow("subfolder") << "focus-01" << "png" << "CoverImages" << "CoverImages/focus-01.png";
    QTest::newRow("not in that subfolder") << "MenuBarIcon" << "png" << "CoverImages" << "";
    QTest::newRow("no extension") << "noextension" << "" << "" << "noextension";
    QTest::newRow("other extension") << "MenuBarIcon" << "svg" << "" << "";
    QTest::newRow("empty name") << "" << "png" << "" << "";
    QTest::newRow("a folder is no file") << "folder" << "png" << "" << "";
    QTest::newRow("missing subfolder") << "focus-01" << "png" << "Nowhere" << "";
}

void TestResourceLocator::pathForResource()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, subdirectory);
    QFETCH(QString, expected);
    const ResourceLocator locator(m_root.path());
    const QString found = locator.pathForResource(name, extension, subdirectory);
    if (expected.isEmpty())
        QCOMPARE(found, QString());
    else
        QCOMPARE(found, QDir(m_root.path()).absoluteFilePath(expected));
}

QTEST_GUILESS_MAIN(TestResourceLocator)
#include "tst_resource_locator.moc"
