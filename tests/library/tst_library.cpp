#include "library/catalog.h"
#include "library/local_library_provider.h"
#include "library/mood.h"
#include "library/track.h"

#include <QSet>
#include <QTest>

#include <functional>

class TestLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void moodFromRawValue_data();
    void moodFromRawValue();
    void moodOrderAndNames();
    void trackEqualityAndHash();
    void availabilityEquality();
    void catalogueContents_data();
    void catalogueContents();
    void catalogueShape();
    void providerIsFixedPermutation();
    void shuffleLeavesShortListsAlone();
    void shuffleDrawsEveryBound();
};

void TestLibrary::moodFromRawValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: no mood
    QTest::newRow("focus") << "focus" << int(Mood::focus);
    QTest::newRow("tempo") << "tempo" << int(Mood::tempo);
    QTest::newRow("capitalised") << "Focus" << -1;
    QTest::newRow("leading space") << " focus" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("display name") << "Relaxation" << -1;
}

void TestLibrary::moodFromRawValue()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<Mood> mood = ::moodFromRawValue(text);
    QCOMPARE(mood.has_value(), expected >= 0);
    if (mood)
        QCOMPARE(int(*mood), expected);
}

void TestLibrary::moodOrderAndNames()
{
    const QStringList raw{"relaxation", "focus", "creative", "tempo"};
    const QStringList display{"Relaxation", "Focus", "Creative", "Tempo"};
    for (int i = 0; i < 4; ++i) {
        const Mood mood = allMoods()[i];
        QCOMPARE(rawValue(mood), raw[i]);
        QCOMPARE(displayName(mood), display[i]);
        QCOMPARE(::moodFromRawValue(rawValue(mood)), std::optional<Mood>(mood));
        QCOMPARE(qHash(mood), qHash(raw[i]));
    }
}

void TestLibrary::trackEqualityAndHash()
{
    const QUuid id = QUuid::createUuid();
    const Track track(id, Mood::focus, "Title", "Detail", QString("focus-1"), QString("m4a"),
                      TrackAvailability::included());
    const Track copy = track;
    QCOMPARE(copy, track);
    QCOMPARE(qHash(copy), qHash(track));
    QCOMPARE(std::hash<Track>()(copy), std::hash<Track>()(track));

    const Track otherId(QUuid::createUuid(), Mood::focus, "Title", "Detail", QString("focus-1"),
                        QString("m4a"), TrackAvailability::included());
    QVERIFY(otherId != track);

    const Track absentName(id, Mood::focus, "Title", "Detail", std::nullopt, QString("m4a"),
                           TrackAvailability::included());
    const Track emptyName(id, Mood::focus, "Title", "Detail", QString(""), QString("m4a"),
                          TrackAvailability::included());
    QVERIFY(absentName != emptyName);
    QVERIFY(qHash(absentName) != qHash(emptyName));

    const Track otherAvailability(id, Mood::focus, "Title", "Detail", QString("focus-1"),
                                  QString("m4a"), TrackAvailability::upcomingCloud(1));
    QVERIFY(otherAvailability != track);
}

void TestLibrary::availabilityEquality()
{
    const auto slot1 = TrackAvailability::upcomingCloud(1);
    QCOMPARE(slot1, TrackAvailability::upcomingCloud(1));
    QCOMPARE(qHash(slot1), qHash(TrackAvailability::upcomingCloud(1)));
    QVERIFY(slot1 != TrackAvailability::upcomingCloud(2));
    QVERIFY(slot1 != TrackAvailability::included());
    QCOMPARE(slot1.slot(), 1);
    QCOMPARE(TrackAvailability::included(), TrackAvailability::included());
}

void TestLibrary::catalogueContents_data()
{
    QTest::addColumn<int>("mood");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::newRow("relaxation-1") << int(Mood::relaxation) << 1 << "Rain Veil"
                                  << "Warm weather texture for long sessions";
    QTest::newRow("relaxation-16") << int(Mood::relaxation) << 16 << "Calm Field"
                                   << "Long-session calm with steady presence";
    QTest::newRow("focus-1") << int(Mood::focus) << 1 << "Single Thread"
                             << "Dark drone bed with minimal harmonic drift";
    QTest::newRow("focus-10") << int(Mood::focus) << 10 << "Calm Syntax"
                              << "Stable soft-focus architecture for coding";
    QTest::newRow("focus-16") << int(Mood::focus) << 16 << "Deep Channel"
                              << "Steady deep-focus background with premium clarity";
    QTest::newRow("creative-1") << int(Mood::creative) << 1 << "Afterglow Draft"
                                << "Piano and strings with restrained lift";
    QTest::newRow("creative-16") << int(Mood::creative) << 16 << "Golden Outline"
                                 << "Elegant exploratory atmosphere with premium clarity";
    QTest::newRow("tempo-1") << int(Mood::tempo) << 1 << "Clean Run"
                             << "Steady groove for repetitive execution";
    QTest::newRow("tempo-15") << int(Mood::tempo) << 15 << "Sharp Cycle"
                              << "Controlled breakbeat energy for busy work";
    QTest::newRow("tempo-16") << int(Mood::tempo) << 16 << "Task Runner"
                              << "Stable movement for high-volume repetitive tasks";
}

void TestLibrary::catalogueContents()
{
    QFETCH(int, mood);
    QFETCH(int, number);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    const Track &track = catalog().at(Mood(mood)).at(number - 1);
    QCOMPARE(track.title(), title);
    QCOMPARE(track.detail(), detail);
    QCOMPARE(track.mood(), Mood(mood));
    QCOMPARE(track.resourceName(), std::optional<QString>(rawValue(Mood(mood)) + '-' + QString::number(number)));
}

void TestLibrary::catalogueShape()
{
    const Catalog &all = catalog();
    QCOMPARE(all.size(), size_t(4));
    QSet<QUuid> ids;
    QSet<QString> titles;
    for (Mood mood : allMoods()) {
        const QList<Track> &tracks = all.at(mood);
        QCOMPARE(tracks.size(), 16);
        for (int i = 0; i < tracks.size(); ++i) {
            const Track &t = tracks[i];
            QCOMPARE(t.fileExtension(), std::optional<QString>("m4a"));
            QCOMPARE(t.availability(), TrackAvailability::included());
            QCOMPARE(*t.resourceName(), rawValue(mood) + '-' + QString::number(i + 1));
            QCOMPARE(t.id().version(), QUuid::Random);
            QVERIFY(!t.title().isEmpty() && !t.detail().isEmpty());
            ids.insert(t.id());
            titles.insert(t.title());
        }
    }
    QCOMPARE(ids.size(), 64);
    QCOMPARE(titles.size(), 64);
    // Built once: the same records on every use.
    QCOMPARE(&catalog(), &all);
}

void TestLibrary::providerIsFixedPermutation()
{
    const LocalLibraryProvider provider;
    const LocalLibraryProvider other;
    bool anyOrderDiffers = false;
    for (Mood mood : allMoods()) {
        const QList<Track> session = provider.playlistTracks(mood);
        QCOMPARE(provider.playlistTracks(mood), session);
        QCOMPARE(provider.playlistEntries(mood), session);
        QList<Track> sorted = session;
        std::sort(sorted.begin(), sorted.end(), [](const Track &a, const Track &b) {
            return a.resourceName()->mid(a.resourceName()->indexOf('-') + 1).toInt()
                < b.resourceName()->mid(b.resourceName()->indexOf('-') + 1).toInt();
        });
        QCOMPARE(sorted, catalog().at(mood));
        anyOrderDiffers = anyOrderDiffers || other.playlistTracks(mood) != session;
    }
    // Four independent 16-element shuffles all equal by chance: about 1 in 10^53.
    QVERIFY(anyOrderDiffers);
}

void TestLibrary::shuffleLeavesShortListsAlone()
{
    int draws = 0;
    auto draw = [&draws](quint64) { ++draws; return quint64(0); };
    QList<int> empty;
    fisherYatesShuffle(empty, draw);
    QVERIFY(empty.isEmpty());
    QList<int> one{7};
    fisherYatesShuffle(one, draw);
    QCOMPARE(one, QList<int>{7});
    QCOMPARE(draws, 0);
}

void TestLibrary::shuffleDrawsEveryBound()
{
    // Forward order: bounds n, n-1, ..., 2, and j = i + r.
    QList<quint64> bounds;
    QList<int> list{0, 1, 2, 3, 4};
    fisherYatesShuffle(list, [&bounds](quint64 bound) { bounds.append(bound); return bound - 1; });
    QCOMPARE(bounds, (QList<quint64>{5, 4, 3, 2}));
    // Always swapping with the last element rotates the list left by one.
    QCOMPARE(list, (QList<int>{4, 0, 1, 2, 3}));
}

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
