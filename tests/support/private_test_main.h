#pragma once
// main() for a QtTest program that owns session-wide things: a well-known bus name (on a
// PrivateBus), the cover files the MPRIS side writes (in a cache folder of its own) and, when it
// plays, the sound server (a PrivatePulseServer). It can then run beside any other test.

#include "private_bus.h"
#include "private_pulse_server.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

enum class TestSound { none, privateServer };

// Runs the test object's functions in an application of the given kind, with a sound server of
// its own when asked.
template <typename Application, typename TestObject>
int execWithSound(int argc, char **argv, TestSound sound)
{
    Application app(argc, argv);
    // Static, so that it is ended on exit() too: QtTest ends that way after listing the
    // functions (-functions).
    static std::optional<PrivatePulseServer> pulse;
    if (sound == TestSound::privateServer) {
        pulse.emplace();
        if (!pulse->start()) {
            std::fprintf(stderr, "the private PulseAudio server did not answer\n");
            return 1;
        }
    }
    int result = 1;
    {
        TestObject test;
        result = QTest::qExec(&test, argc, argv);
    }
    pulse.reset();
    return result;
}

template <typename Application, typename TestObject>
int execOnPrivateBus(int argc, char **argv, TestSound sound)
{
    // Static, so that they are ended and removed on exit() too.
    static PrivateBus bus;
    if (const QString error = bus.start(); !error.isEmpty()) {
        std::fprintf(stderr, "no private bus: %s\n", qPrintable(error));
        return 1;
    }
    static QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    return execWithSound<Application, TestObject>(argc, argv, sound);
}
