#pragma once

#include "library/audio_library_providing.h"
#include "library/catalog.h"

#include <QRandomGenerator>

#include <utility>

// Forward Fisher-Yates: for i in 0..n-2 swap i with i + r, r drawn uniformly from 0..n-i-1.
// draw(bound) must return an unbiased integer in [0, bound).
template <typename List, typename Draw>
void fisherYatesShuffle(List &list, Draw &&draw)
{
    const qsizetype n = list.size();
    if (n < 2)
        return;
    for (qsizetype i = 0; i <= n - 2; ++i) {
        const qsizetype j = i + qsizetype(draw(quint64(n - i)));
        if (j != i)
            std::swap(list[i], list[j]);
    }
}

// The one library implementation: the catalogue, each mode shuffled once when the provider is
// made. That order holds for the provider's life.
class LocalLibraryProvider final : public AudioLibraryProviding
{
public:
    LocalLibraryProvider();

    QList<Track> playlistTracks(Mood mood) const override;
    QList<Track> playlistEntries(Mood mood) const override;

    const Catalog &sessionTracks() const { return m_sessionTracks; }

private:
    Catalog m_sessionTracks;
};
