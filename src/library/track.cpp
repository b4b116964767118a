#include "library/track.h"

#include <utility>

Track::Track(QUuid id, Mood mood, QString title, QString detail,
             std::optional<QString> resourceName, std::optional<QString> fileExtension,
             TrackAvailability availability)
    : m_id(id), m_mood(mood), m_title(std::move(title)), m_detail(std::move(detail)),
      m_resourceName(std::move(resourceName)), m_fileExtension(std::move(fileExtension)),
      m_availability(availability)
{
}

size_t qHash(const TrackAvailability &availability, size_t seed) noexcept
{
    if (availability.kind() == TrackAvailability::Kind::included)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, availability.slot());
}

namespace {
// A presence flag first, so that an absent text and an empty one hash apart.
size_t hashOptional(size_t seed, const std::optional<QString> &text)
{
    return text ? qHashMulti(seed, 1, *text) : qHashMulti(seed, 0);
}
} // namespace

size_t qHash(const Track &track, size_t seed) noexcept
{
    size_t h = qHashMulti(seed, track.id(), track.mood(), track.title(), track.detail());
    h = hashOptional(h, track.resourceName());
    h = hashOptional(h, track.fileExtension());
    return qHashMulti(h, track.availability());
}
