#pragma once

#include "library/mood.h"

#include <QString>
#include <QUuid>

#include <optional>

// Whether a track ships with the application or is a numbered placeholder. Only equality and
// hashing tell the two apart.
class TrackAvailability
{
public:
    enum class Kind { included, upcomingCloud };

    static TrackAvailability included() { return TrackAvailability(Kind::included, 0); }
    static TrackAvailability upcomingCloud(qint64 slot) { return TrackAvailability(Kind::upcomingCloud, slot); }

    Kind kind() const { return m_kind; }
    // Meaningful for upcomingCloud only.
    qint64 slot() const { return m_slot; }

    friend bool operator==(const TrackAvailability &a, const TrackAvailability &b)
    {
        return a.m_kind == b.m_kind && (a.m_kind == Kind::included || a.m_slot == b.m_slot);
    }

private:
    TrackAvailability(Kind kind, qint64 slot) : m_kind(kind), m_slot(slot) {}
    Kind m_kind;
    qint64 m_slot;
};

size_t qHash(const TrackAvailability &availability, size_t seed = 0) noexcept;

// One shipped track. Immutable; equality compares every field, not just the id.
class Track
{
public:
    Track(QUuid id, Mood mood, QString title, QString detail, std::optional<QString> resourceName,
          std::optional<QString> fileExtension, TrackAvailability availability);

    QUuid id() const { return m_id; }
    Mood mood() const { return m_mood; }
    const QString &title() const { return m_title; }
    const QString &detail() const { return m_detail; }
    const std::optional<QString> &resourceName() const { return m_resourceName; }
    const std::optional<QString> &fileExtension() const { return m_fileExtension; }
    TrackAvailability availability() const { return m_availability; }

    friend bool operator==(const Track &a, const Track &b) = default;

private:
    QUuid m_id;
    Mood m_mood;
    QString m_title;
    QString m_detail;
    std::optional<QString> m_resourceName;
    std::optional<QString> m_fileExtension;
    TrackAvailability m_availability;
};

size_t qHash(const Track &track, size_t seed = 0) noexcept;

template <> struct std::hash<Track> {
    size_t operator()(const Track &track) const noexcept { return qHash(track); }
};
template <> struct std::hash<TrackAvailability> {
    size_t operator()(const TrackAvailability &a) const noexcept { return qHash(a); }
};
