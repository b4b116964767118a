#pragma once
// Random use of the real player for a while, as a restless person and a desktop's media keys
// would: mode clicks, next, previous and toggles on the controller, Play, Pause and PlayPause
// over MPRIS, with short tracks so that natural ends come often. Shared by the soak test and
// its longer benchmark. The pauses between commands are random too (they are the walk's input);
// everything that waits for the player waits for what it waits for, with a deadline.

#include "gst_playback_rig.h"
#include "process_figures.h"

#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <optional>

class PlaybackSoak
{
public:
    // Tracks of `trackSeconds` for every mode, `perMode` each. Without a seed it takes
    // defaultSeed() and prints it.
    PlaybackSoak(int perMode = 3, double trackSeconds = 1.0,
                 std::optional<quint32> seed = std::nullopt);
    ~PlaybackSoak();

    // SOLVANE_SOAK_SEED when set, else one from the clock.
    static quint32 defaultSeed();

    bool isValid() const;
    quint32 seed() const { return m_seed; }
    AudioPlayerController &controller() { return *m_rig->controller; }
    GstPlaybackRig &rig() { return *m_rig; }

    // Commands for `ms`, each followed by a random pause of up to `longestPauseMs`.
    void run(int ms, int longestPauseMs = 400);
    int commands() const { return m_commands; }
    int naturalEnds() const { return m_naturalEnds; }

    // Starts every track of every mode once, so that what is cached per track (its cover)
    // is in memory before anything is measured.
    void visitEveryTrack();

    // Ends in the Playing state once every command sent has been handled, with the play head
    // moving, so that what is left is what steady playing holds. False if it would not play.
    bool settlePlaying();

private:
    void command();
    void mprisCall(const char *method);
    bool commandsHandled();
    bool playHeadMoves();

    std::unique_ptr<GstPlaybackRig> m_rig;
    quint32 m_seed = 0;
    QRandomGenerator m_random;
    int m_commands = 0;
    int m_naturalEnds = 0;
    bool m_inCommand = false;
    QString m_lastPosition;
};
