#pragma once
// The cover artwork of the now-playing display: ten covers per mode in "CoverImages", decoded
// once and kept in a memory cache with room for about two modes of covers. A cover that could
// not be decoded is remembered by its file's size and modification time and not decoded again
// until the file changes; a missing file is looked for again on every request.

#include "library/mood.h"

#include <QImage>
#include <QString>

#include <optional>

// "<mode>-NN" with the index clamped to 1..10: positions past the tenth share the tenth cover.
QString coverImageName(Mood mood, qint64 index);

// The decoded cover for a one-based playlist position, or none when the file is missing or
// unreadable. A cover that needs scaling down (more than 1600 pixels on its longer side) is
// decoded on a worker thread: the requests made until that ends get none, and the caller's next
// request after it gets the image. Safe to call from any thread.
std::optional<QImage> coverImage(Mood mood, qint64 index);

// Decodes the image at path at once, its orientation applied and scaled down (never up) so that
// its longer side is at most maxPixelSize. None when the file cannot be read that way, when it
// would decode to an absurd number of pixels, or when it is a PNG whose chunks are cut short or
// damaged (refused before the decoder sees it, so that nothing is printed).
std::optional<QImage> makeThumbnail(const QString &path, double maxPixelSize);
