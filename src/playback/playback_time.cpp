#include "playback/playback_time.h"

#include <cmath>
#include <limits>

QString formatPlaybackTime(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("0:00");
    double rounded = std::round(seconds);
    if (rounded < 0)
        rounded = 0;
    // Larger values cannot come from a real track; keep them from overflowing the integer.
    rounded = std::min(rounded, double(std::numeric_limits<qint64>::max() / 2));
    const qint64 whole = qint64(rounded);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(whole / 60),
                             static_cast<long long>(whole % 60));
}
