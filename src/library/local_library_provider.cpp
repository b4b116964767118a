#include "library/local_library_provider.h"

LocalLibraryProvider::LocalLibraryProvider() : m_sessionTracks(catalog())
{
    // The system generator is the OS's secure source; bounded() draws without modulo bias.
    QRandomGenerator *random = QRandomGenerator::system();
    for (auto &[mood, tracks] : m_sessionTracks)
        fisherYatesShuffle(tracks, [random](quint64 bound) { return random->bounded(bound); });
}

QList<Track> LocalLibraryProvider::playlistTracks(Mood mood) const
{
    const auto it = m_sessionTracks.find(mood);
    return it == m_sessionTracks.end() ? QList<Track>() : it->second;
}

QList<Track> LocalLibraryProvider::playlistEntries(Mood mood) const
{
    return playlistTracks(mood);
}
