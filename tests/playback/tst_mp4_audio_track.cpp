// Reading an MP4 file's sound track: what ffmpeg's AAC encoder writes, and damaged files.

#include "audio_fixtures.h"

#include "playback/mp4_audio_track.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestMp4AudioTrack : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheEncodersDelayAndLength();
    void damagedFilesGiveNothing();
    void everyShippedTrackSaysWhatIsHeard();
};

void TestMp4AudioTrack::readsTheEncodersDelayAndLength()
{
    // 66157 samples at 44.1 kHz: 1024 samples of priming, then 66 frames of 1024, the last one
    // only partly heard. The edit list says 1500 ms; the frame table says it to the sample.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.m4a"));
    QVERIFY(AudioFixtures::writeToneOfSamples(path, 66157, 440, 0.5));
    const std::optional<Mp4AudioTrack> track = readMp4AudioTrack(path);
    QVERIFY(track);
    QCOMPARE(track->timescale, qint64(44100));
    QCOMPARE(track->presentedStart, qint64(1024));
    QCOMPARE(track->presentedLength, qint64(66157));
    QVERIFY(track->edited);
    const Mp4AudioTrack::Sample &last = track->samples.back();
    QCOMPARE(last.time + last.duration, qint64(1024 + 66157));
    QCOMPARE(track->indexAt(last.time), qint64(track->samples.size()) - 1);
    QCOMPARE(track->indexAt(last.time + 1), qint64(-1));

    // Each frame's bytes are where the table says: together they fill the media data exactly.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    quint64 end = track->samples.front().offset;
    for (const Mp4AudioTrack::Sample &sample : track->samples) {
        QCOMPARE(sample.offset, end);
        end += sample.size;
    }
    QVERIFY(end <= quint64(file.size()));
}

void TestMp4AudioTrack::damagedFilesGiveNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.m4a"));
    QVERIFY(AudioFixtures::writeTone(path, 0.5));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QVERIFY(readMp4AudioTrack(path));

    // Cut anywhere in the header at the end, or with a byte of it changed, the file is either
    // read or refused; nothing is read out of bounds (the sanitizer build checks).
    const QString damaged = folder.filePath(QStringLiteral("damaged.m4a"));
    const qsizetype moov = whole.lastIndexOf("moov") - 4;
    QVERIFY(moov > 0);
    for (qsizetype length = moov; length < whole.size(); length += 7) {
        QVERIFY(AudioFixtures::writeText(damaged, whole.left(length)));
        QVERIFY2(!readMp4AudioTrack(damaged), qPrintable(QString::number(length)));
    }
    for (qsizetype at = moov; at < whole.size(); ++at) {
        QByteArray changed = whole;
        changed[at] = char(~changed[at]);
        QVERIFY(AudioFixtures::writeText(damaged, changed));
        readMp4AudioTrack(damaged);
    }
    QVERIFY(!readMp4AudioTrack(folder.filePath(QStringLiteral("absent.m4a"))));
}

void TestMp4AudioTrack::everyShippedTrackSaysWhatIsHeard()
{
    // Joins are sample-exact only for tracks whose edit list gives the encoder's priming and
    // the length; a track re-encoded without one would join with a click or a hole.
    const QDir folder(QStringLiteral(SOLVANE_SOURCE_RESOURCES "/PreviewAudio"));
    const QStringList files = folder.entryList({QStringLiteral("*.m4a")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        const std::optional<Mp4AudioTrack> track = readMp4AudioTrack(folder.filePath(name));
        QVERIFY2(track && track->edited, qPrintable(name));
        const Mp4AudioTrack::Sample &last = track->samples.back();
        QVERIFY2(track->presentedStart > 0 && track->presentedLength > 0
                     && track->presentedEnd() <= last.time + last.duration,
                 qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestMp4AudioTrack)
#include "tst_mp4_audio_track.moc"
