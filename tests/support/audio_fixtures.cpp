#include "audio_fixtures.h"

#include <QFile>
#include <QProcess>

namespace {
bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                      + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}
} // namespace

bool AudioFixtures::writeTone(const QString &path, double seconds, int frequencyHz, double amplitude)
{
    const QString source = QStringLiteral("aevalsrc=%1*sin(%2*2*PI*t):s=44100:d=%3:c=stereo")
                               .arg(amplitude)
                               .arg(frequencyHz)
                               .arg(seconds);
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                      QStringLiteral("128k"), path});
}

bool AudioFixtures::writeToneOfSamples(const QString &path, qint64 samples, int frequencyHz,
                                       double amplitude)
{
    const QString source = QStringLiteral("aevalsrc=%1*sin(%2*2*PI*t):s=44100:d=%3:c=stereo")
                               .arg(amplitude)
                               .arg(frequencyHz)
                               .arg(samples / 44100 + 1);
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                      QStringLiteral("-af"), QStringLiteral("atrim=end_sample=%1").arg(samples),
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                      QStringLiteral("128k"), path});
}

bool AudioFixtures::writeVideoOnly(const QString &path)
{
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=duration=1:size=64x64:rate=10"),
                      QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-f"),
                      QStringLiteral("mp4"), path});
}

bool AudioFixtures::writeToneWithVideo(const QString &path, double seconds)
{
    const QString duration = QString::number(seconds);
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=duration=%1:size=64x64:rate=10").arg(duration),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(duration),
                      QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                      QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("mp4"), path});
}

bool AudioFixtures::writeTruncatedCopy(const QString &source, const QString &path, qint64 bytes)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return writeText(path, in.read(bytes));
}

bool AudioFixtures::writeText(const QString &path, const QByteArray &content)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}
