#pragma once

#include <QString>

// "%d:%02d" of whole seconds (halves away from zero, negatives as 0); "0:00" when not finite.
QString formatPlaybackTime(double seconds);
