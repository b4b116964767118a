#include "process_figures.h"

#include <QDir>
#include <QFile>


ProcessFigures ProcessFigures::now()
{
    ProcessFigures figures;
    figures.descriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                                  .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
                                  .size());
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2)
                continue;
            if (parts[0] == "Threads:")
                figures.threads = parts[1].toInt();
            else if (parts[0] == "VmRSS:")
                figures.residentKb = parts[1].toLongLong();
        }
    }
    return figures;
}

QString ProcessFigures::toString() const
{
    return QStringLiteral("%1 descriptors, %2 threads, %3 MB resident")
        .arg(descriptors)
        .arg(threads)
        .arg(double(residentKb) / 1024.0, 0, 'f', 1);
}
