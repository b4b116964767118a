// The store's option: reading the preference file, assignment, and the locale-change signal.
#include "fake_localization_sources.h"
#include "localization/app_localization.h"
#include "localization/environment_language_source.h"
#include "localization/settings_preference_store.h"

#include <QtTest>

Q_DECLARE_METATYPE(AppLanguageOption)

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString storedOption(const QString &path)
{
    return SettingsPreferenceStore(path).stringValue(AppLocalization::languageOptionKey);
}

std::unique_ptr<AppLocalization> makeStore(const QString &path,
                                           std::shared_ptr<FakeLocaleChangeState> changes = {})
{
    LocalizationSources sources;
    sources.preferences = std::make_unique<SettingsPreferenceStore>(path);
    if (changes)
        sources.localeChanges = std::make_unique<FakeLocaleChanges>(changes);
    return std::make_unique<AppLocalization>(std::move(sources));
}

} // namespace

class TestAppLocalization : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readsStoredOption_data();
    void readsStoredOption();
    void assignmentSignalsBeforeStoringAndPersists();
    void assignmentWritesWhateverWasThere();
    void localeChangeSignalsOnceAfterCallback();
    void localeChangeIgnoredWithExplicitOption();
    void pendingLocaleChangeAfterDestructionDoesNothing();
    void announcedLocaleDecidesSystemLanguage();
    void defaultConstructorUsesRealSources();
    void preferenceFileFollowsXdgConfigHome();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestAppLocalization::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("solvane/solvane.conf"));
}

void TestAppLocalization::readsStoredOption_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" means no file at all
    QTest::addColumn<AppLanguageOption>("expected");

    using O = AppLanguageOption;
    QTest::newRow("no file") << QByteArray("-") << O::system;
    QTest::newRow("japanese") << QByteArray("[General]\napp.language.option=japanese\n")
                              << O::japanese;
    QTest::newRow("chineseTraditional")
        << QByteArray("[General]\napp.language.option=chineseTraditional\n")
        << O::chineseTraditional;
    QTest::newRow("other case") << QByteArray("[General]\napp.language.option=Japanese\n")
                                << O::system;
    QTest::newRow("language id") << QByteArray("[General]\napp.language.option=ja\n") << O::system;
    QTest::newRow("empty") << QByteArray("[General]\napp.language.option=\n") << O::system;
    QTest::newRow("missing key") << QByteArray("[General]\nother=japanese\n") << O::system;
    QTest::newRow("other section") << QByteArray("[app]\nlanguage.option=japanese\n") << O::system;
    QTest::newRow("list") << QByteArray("[General]\napp.language.option=japanese, english\n")
                          << O::system;
    QTest::newRow("not text")
        << QByteArray("[General]\napp.language.option=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n")
        << O::system;
    QTest::newRow("malformed")
        << QByteArray("[General\napp.language.option=japanese\n\x01\xff=") << O::system;
    QTest::newRow("binary junk") << QByteArray("\0\xfe\xff\x00[[[=\n", 10) << O::system;
    QTest::newRow("byte order mark")
        << QByteArray("\xef\xbb\xbf[General]\napp.language.option=japanese\n") << O::japanese;
    QTest::newRow("quoted, CRLF, comment")
        << QByteArray("; written by hand\r\n[General]\r\napp.language.option=\"japanese\"\r\n")
        << O::japanese;
    QTest::newRow("last entry counts")
        << QByteArray("[General]\napp.language.option=english\napp.language.option=japanese\n")
        << O::japanese;
    // At the size limit the entry still counts; one byte past it the file is not trusted.
    const QByteArray entry("[General]\napp.language.option=japanese\n");
    const auto padded = [&](qsizetype size) {
        QByteArray content = entry + ';';
        content += QByteArray(size - content.size() - 1, 'x') + '\n';
        return content;
    };
    QTest::newRow("64 KB") << padded(SettingsPreferenceStore::maxFileSize) << O::japanese;
    QTest::newRow("over 64 KB") << padded(SettingsPreferenceStore::maxFileSize + 1) << O::system;
    QTest::newRow("1 MB") << padded(1024 * 1024) << O::system;
}

void TestAppLocalization::readsStoredOption()
{
    QFETCH(QByteArray, content);
    QFETCH(AppLanguageOption, expected);

    if (content != "-")
        writeFile(m_path, content);
    const QDateTime modified = QFileInfo(m_path).lastModified();
    {
        // Reading needs no scratch space: a TMPDIR that cannot hold a folder changes nothing.
        const QString notAFolder = m_dir->filePath(QStringLiteral("not-a-folder"));
        writeFile(notAFolder, "x");
        const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.toLocal8Bit());
        const auto store = makeStore(m_path);
        if (hadTmpdir)
            qputenv("TMPDIR", tmpdir);
        else
            qunsetenv("TMPDIR");
        QCOMPARE(store->languageOption(), expected);
    }
    QCOMPARE(QFileInfo(m_path).lastModified(), modified);
    // Reading never rewrites the entry, whatever it held.
    QCOMPARE(readFile(m_path), content == "-" ? QByteArray() : content);
    QCOMPARE(QFileInfo::exists(m_path), content != "-");
}

void TestAppLocalization::assignmentSignalsBeforeStoringAndPersists()
{
    writeFile(m_path, "[General]\napp.language.option=japanese\n");
    const auto store = makeStore(m_path);

    QList<std::pair<AppLanguageOption, QString>> seenAtSignal;
    connect(store.get(), &AppLocalization::objectWillChange, this, [&] {
        seenAtSignal.append({store->languageOption(), storedOption(m_path)});
    });

    store->setLanguageOption(AppLanguageOption::chineseTraditional);
    QCOMPARE(seenAtSignal.size(), 1);
    QCOMPARE(seenAtSignal.last().first, AppLanguageOption::japanese);
    QCOMPARE(seenAtSignal.last().second, QStringLiteral("japanese"));
    QCOMPARE(storedOption(m_path), QStringLiteral("chineseTraditional"));

    // An equal value still signals and writes: change the file behind the store's back.
    writeFile(m_path, "[General]\napp.language.option=english\n");
    store->setLanguageOption(AppLanguageOption::chineseTraditional);
    QCOMPARE(seenAtSignal.size(), 2);
    QCOMPARE(seenAtSignal.last().first, AppLanguageOption::chineseTraditional);
    QCOMPARE(storedOption(m_path), QStringLiteral("chineseTraditional"));

    QCOMPARE(makeStore(m_path)->languageOption(), AppLanguageOption::chineseTraditional);
    store->setLanguageOption(AppLanguageOption::system);
    QCOMPARE(storedOption(m_path), QStringLiteral("system"));
    QCOMPARE(makeStore(m_path)->languageOption(), AppLanguageOption::system);
}

void TestAppLocalization::assignmentWritesWhateverWasThere()
{
    writeFile(m_path, "[General\napp.language.option=japanese\n\x01\xff=");
    const auto store = makeStore(m_path);
    QCOMPARE(store->languageOption(), AppLanguageOption::system);
    store->setLanguageOption(AppLanguageOption::english);
    QCOMPARE(makeStore(m_path)->languageOption(), AppLanguageOption::english);

    // The folder is made on the first write.
    const QString fresh = m_dir->filePath(QStringLiteral("new/folder/solvane.conf"));
    makeStore(fresh)->setLanguageOption(AppLanguageOption::japanese);
    QCOMPARE(storedOption(fresh), QStringLiteral("japanese"));

    // A path that cannot be a file: nothing is stored, the option in memory still holds.
    const QString blocked = m_dir->filePath(QStringLiteral("blocked.conf"));
    QVERIFY(QDir().mkpath(blocked));
    const auto unwritable = makeStore(blocked);
    QCOMPARE(unwritable->languageOption(), AppLanguageOption::system);
    unwritable->setLanguageOption(AppLanguageOption::japanese);
    QCOMPARE(unwritable->languageOption(), AppLanguageOption::japanese);
    QCOMPARE(unwritable->effectiveLanguage(), AppLanguage::japanese);
}

void TestAppLocalization::localeChangeSignalsOnceAfterCallback()
{
    const auto changes = std::make_shared<FakeLocaleChangeState>();
    const auto store = makeStore(m_path, changes);
    QVERIFY(changes->registered);
    QSignalSpy spy(store.get(), &AppLocalization::objectWillChange);

    changes->callback();
    QCOMPARE(spy.count(), 0); // deferred: nothing happens inside the callback
    QTRY_COMPARE(spy.count(), 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(store->languageOption(), AppLanguageOption::system);
    QVERIFY(!QFileInfo::exists(m_path)); // a locale change writes nothing
}

void TestAppLocalization::localeChangeIgnoredWithExplicitOption()
{
    const auto changes = std::make_shared<FakeLocaleChangeState>();
    const auto store = makeStore(m_path, changes);
    store->setLanguageOption(AppLanguageOption::english);
    QSignalSpy spy(store.get(), &AppLocalization::objectWillChange);

    changes->callback();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
}

void TestAppLocalization::pendingLocaleChangeAfterDestructionDoesNothing()
{
    const auto changes = std::make_shared<FakeLocaleChangeState>();
    auto store = makeStore(m_path, changes);
    QSignalSpy spy(store.get(), &AppLocalization::objectWillChange);
    const std::function<void()> callback = changes->callback;

    callback(); // a task is now pending
    store.reset();
    QVERIFY(!changes->registered);
    callback(); // a late call through a copy of the callback must not reach the dead store
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
}

void TestAppLocalization::announcedLocaleDecidesSystemLanguage()
{
    // The process environment said English; the system then announces Japanese.
    const auto changes = std::make_shared<FakeLocaleChangeState>();
    LocalizationSources sources;
    sources.systemLanguages = std::make_unique<EnvironmentLanguageSource>([](const char *name) {
        return qstrcmp(name, "LANG") == 0 ? QStringLiteral("en_US.UTF-8") : QString();
    });
    sources.localeChanges = std::make_unique<FakeLocaleChanges>(changes);
    AppLocalization store(std::move(sources));
    QCOMPARE(store.effectiveLanguage(), AppLanguage::english);
    QSignalSpy spy(&store, &AppLocalization::objectWillChange);

    // The signal comes before the change: a view reading then still sees English.
    AppLanguage seenAtSignal = AppLanguage::japanese;
    connect(&store, &AppLocalization::objectWillChange, this,
            [&] { seenAtSignal = store.effectiveLanguage(); });
    changes->announced = QStringList{QStringLiteral("LANG=ja_JP.UTF-8")};
    changes->callback();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(seenAtSignal, AppLanguage::english);
    QCOMPARE(store.effectiveLanguage(), AppLanguage::japanese);
    QCOMPARE(store.text(L10nKey::quit), QStringLiteral("終了"));

    // With an explicit option the announcement is kept quietly for a later `system`.
    store.setLanguageOption(AppLanguageOption::english);
    spy.clear();
    changes->announced = QStringList{QStringLiteral("LANG=zh_TW.UTF-8")};
    changes->callback();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    store.setLanguageOption(AppLanguageOption::system);
    QCOMPARE(store.effectiveLanguage(), AppLanguage::chineseTraditional);
}

void TestAppLocalization::defaultConstructorUsesRealSources()
{
    // The real sources: the preference file under XDG_CONFIG_HOME, the environment, and
    // locale1 on a system bus that this test session does not have (which must stay silent).
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    qputenv("XDG_CONFIG_HOME", m_dir->path().toLocal8Bit());
    qputenv("LANGUAGE", "ja");
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");

    {
        AppLocalization store;
        QCOMPARE(store.languageOption(), AppLanguageOption::system);
        QCOMPARE(store.effectiveLanguage(), AppLanguage::japanese);
        QCOMPARE(store.text(L10nKey::quit), QStringLiteral("終了"));
    }
    writeFile(m_path, "[General]\napp.language.option=english\n");
    {
        AppLocalization store;
        QCOMPARE(store.languageOption(), AppLanguageOption::english);
        QCOMPARE(store.effectiveLanguage(), AppLanguage::english);
        store.setLanguageOption(AppLanguageOption::chineseSimplified);
    }
    QCOMPARE(storedOption(m_path), QStringLiteral("chineseSimplified"));
    {
        AppLocalization store;
        QCOMPARE(store.effectiveLanguage(), AppLanguage::chineseSimplified);
    }
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("LANGUAGE");
}

void TestAppLocalization::preferenceFileFollowsXdgConfigHome()
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", m_dir->path().toLocal8Bit());
    const QString fallback = m_dir->path() + QStringLiteral("/.config/solvane/solvane.conf");

    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(SettingsPreferenceStore::defaultFilePath(), fallback);
    qputenv("XDG_CONFIG_HOME", "relative/config");
    QCOMPARE(SettingsPreferenceStore::defaultFilePath(), fallback);
    qputenv("XDG_CONFIG_HOME", "/elsewhere/config");
    QCOMPARE(SettingsPreferenceStore::defaultFilePath(),
             QStringLiteral("/elsewhere/config/solvane/solvane.conf"));

    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home);
}

QTEST_GUILESS_MAIN(TestAppLocalization)
#include "tst_app_localization.moc"
