#pragma once
// What the process holds right now, for tests and benchmarks that look for leaks: open
// descriptors, threads and resident memory, from /proc.

#include <QString>

struct ProcessFigures
{
    int descriptors = 0;
    int threads = 0;
    qint64 residentKb = 0;

    static ProcessFigures now();
    QString toString() const;
};
