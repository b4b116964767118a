#include "library/mood.h"

const std::array<Mood, 4> &allMoods()
{
    static constexpr std::array<Mood, 4> moods{Mood::relaxation, Mood::focus, Mood::creative,
                                               Mood::tempo};
    return moods;
}

QString rawValue(Mood mood)
{
    switch (mood) {
    case Mood::relaxation: return QStringLiteral("relaxation");
    case Mood::focus: return QStringLiteral("focus");
    case Mood::creative: return QStringLiteral("creative");
    case Mood::tempo: return QStringLiteral("tempo");
    }
    return {};
}

std::optional<Mood> moodFromRawValue(const QString &text)
{
    for (Mood mood : allMoods()) {
        if (rawValue(mood) == text)
            return mood;
    }
    return std::nullopt;
}

QString displayName(Mood mood)
{
    switch (mood) {
    case Mood::relaxation: return QStringLiteral("Relaxation");
    case Mood::focus: return QStringLiteral("Focus");
    case Mood::creative: return QStringLiteral("Creative");
    case Mood::tempo: return QStringLiteral("Tempo");
    }
    return {};
}

size_t qHash(Mood mood, size_t seed) noexcept
{
    return qHash(rawValue(mood), seed);
}
