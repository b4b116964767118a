#pragma once
// Random use of the real player for a while, as a restless person and a desktop's media keys
// would: mode clicks, next, previous and toggles on the controller, Play, Pause and PlayPause
// over MPRIS, with short tracks so that natural ends come often. Shared by the soak test and
// its longer benchmark.

#include "gst_playback_rig.h"
#include "process_figures.h"

#include <QRandomGenerator>

#include <functional>
#include <memory>

class PlaybackSoak
{
public:
    // Tracks of `trackSeconds` for every mode, `perMode` each. The seed comes from
    // SOLVANE_SOAK_SEED when set, else it is random; it is printed either way.
    PlaybackSoak(int perMode = 3, double trackSeconds = 1.0);
    ~PlaybackSoak();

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

    // Ends in the Playing state with the event loop settled, so that what is left is what
    // steady playing holds.
    void settlePlaying();

private:
    void command();
    void mprisCall(const char *method);

    std::unique_ptr<GstPlaybackRig> m_rig;
    quint32 m_seed = 0;
    QRandomGenerator m_random;
    int m_commands = 0;
    int m_naturalEnds = 0;
    bool m_inCommand = false;
    QString m_lastPosition;
};
