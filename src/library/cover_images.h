#pragma once
// The cover artwork of the now-playing display: ten covers per mode in "CoverImages", decoded at
// most once per process and kept in memory until it ends.

#include "library/mood.h"

#include <QImage>
#include <QString>

#include <optional>

// "<mode>-NN" with the index clamped to 1..10: positions past the tenth share the tenth cover.
QString coverImageName(Mood mood, qint64 index);

// The decoded cover for a one-based playlist position, or none when the file is missing or
// unreadable. Successful decodes are cached under their name; failures are asked again next time.
// Safe to call from any thread.
std::optional<QImage> coverImage(Mood mood, qint64 index);

// Decodes the image at path at once, its orientation applied and scaled down (never up) so that
// its longer side is at most maxPixelSize. None when the file cannot be read that way, or when it
// would decode to an absurd number of pixels.
std::optional<QImage> makeThumbnail(const QString &path, double maxPixelSize);
