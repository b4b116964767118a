#pragma once
// The music library: the four work modes, the track record, the shipped catalogue with its
// once-per-launch shuffle (LocalLibraryProvider), the resource locator and the cover images.
// It is the bottom layer: it calls nothing above it and emits no signals.

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

enum class Mood { relaxation, focus, creative, tempo };

// Declaration order, which is also the order of every per-mode table.
const std::array<Mood, 4> &allMoods();

// The stable lowercase name ("focus"), used for resource and cover names.
QString rawValue(Mood mood);
// Exact, case-sensitive match of a raw value; anything else is no mood.
std::optional<Mood> moodFromRawValue(const QString &text);
// English, capitalised, never localised ("Relaxation").
QString displayName(Mood mood);

size_t qHash(Mood mood, size_t seed = 0) noexcept;

template <> struct std::hash<Mood> {
    size_t operator()(Mood mood) const noexcept { return qHash(mood); }
};
