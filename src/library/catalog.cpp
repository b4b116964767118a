#include "library/catalog.h"

namespace {

struct StoredTrack {
    const char *title;
    const char *detail;
};

const StoredTrack k_relaxationTracks[] = {
    {"Rain Veil", "Warm weather texture for long sessions"},
    {"Quiet Thunder", "Low-pressure ambience with slow distance"},
    {"Coastline Loop", "Even breathing and soft environmental motion"},
    {"Misted Window", "Soft drifting calm with a lighter horizon"},
    {"Soft Shelter", "Brown-noise warmth built for long steady work"},
    {"Rain Ledger", "Gentle rain and distant weather with low pressure"},
    {"Still Shelter", "Soft rain texture for long relaxed work"},
    {"Cloud Drift", "Restorative drift with light environmental air"},
    {"Warm Tide", "Oceanic calm with warm neutral motion"},
    {"Quiet Harbor", "Sheltered ambience for low-stress tasks"},
    {"Soft Meadow", "Quiet natural softness with reduced fatigue"},
    {"Night Hush", "Night ambience with stable restorative depth"},
    {"Pale Current", "Slow reflective wash for calmer sessions"},
    {"Resting Air", "Airy low-distraction comfort background"},
    {"Low Horizon", "Peaceful horizon with subtle field texture"},
    {"Calm Field", "Long-session calm with steady presence"},
};

const StoredTrack k_focusTracks[] = {
    {"Single Thread", "Dark drone bed with minimal harmonic drift"},
    {"Clear Frame", "Low-distraction sustained texture"},
    {"Quiet Scope", "Stable neutral field for code and writing"},
    {"North Window", "Even concentration with a cleaner top end"},
    {"Still Array", "Soft pads and restrained low end for uninterrupted focus"},
    {"Felt Signal", "Sparse piano and tape haze for quieter concentration"},
    {"Soft Grid", "Minimal ambient field for concentrated work"},
    {"Slow Circuit", "Restrained felt piano and drone support"},
    {"Grey Study", "Neutral monochrome texture for long study blocks"},
    {"Calm Syntax", "Stable soft-focus architecture for coding"},
    {"Long Form", "Patient ambient writing background"},
    {"Signal Glass", "Glassy upper air with low distraction motion"},
    {"Night Draft", "Dark minimal tone for thoughtful concentration"},
    {"Open Margin", "Clean harmonic bed for reading and drafting"},
    {"Static Bloom", "Subtle bloom without attention-grabbing movement"},
    {"Deep Channel", "Steady deep-focus background with premium clarity"},
};

const StoredTrack k_creativeTracks[] = {
    {"Afterglow Draft", "Piano and strings with restrained lift"},
    {"Glass Margins", "Soft cinematic arc for ideation"},
    {"Paper Horizon", "Reflective movement without vocal lead"},
    {"Slow Bloom", "A wider emotional field for thinking in layers"},
    {"Luminous Draft", "Soft synth motion with restrained cinematic lift"},
    {"Velvet Margin", "Muted piano and strings for thoughtful exploration"},
    {"Soft Prism", "Cinematic ambient support for brainstorming"},
    {"Idea River", "Gentle motion for open-ended ideation"},
    {"Wide Canvas", "Expansive creative atmosphere with low distraction"},
    {"Light Chamber", "Reflective design background with elegant lift"},
    {"Color Study", "Inventive but restrained soundtrack motion"},
    {"Sketch Field", "Soft tonal field for concepts and planning"},
    {"Mild Echo", "Subtle emotional arc for writing sessions"},
    {"Warm Contour", "Warm texture for visual and strategic thinking"},
    {"Dream Board", "Dreamlike but work-suitable ambient flow"},
    {"Golden Outline", "Elegant exploratory atmosphere with premium clarity"},
};

const StoredTrack k_tempoTracks[] = {
    {"Clean Run", "Steady groove for repetitive execution"},
    {"Task Current", "Forward pulse with low melodic chatter"},
    {"Inbox Motion", "Continuous rhythmic drive for task clearing"},
    {"Clear Sprint", "A tighter motor rhythm for lighter repetitive work"},
    {"Forward Desk", "Deep-house groove with clean productive momentum"},
    {"Light Conveyor", "Controlled techno pulse for repetitive task flow"},
    {"Pulse Stack", "Steady electronic rhythm for repeated operations"},
    {"Step Line", "Linear groove with disciplined energy"},
    {"Fast Ledger", "Fast but controlled background momentum"},
    {"Workstream", "Structured pulse for productive workflows"},
    {"Quick Relay", "Clean repetitive movement without overload"},
    {"Drive Column", "Focused drive for execution-heavy sessions"},
    {"Motion Grid", "Motorik pace with minimal melodic clutter"},
    {"Light Motor", "Soft-punch rhythm for sustained task flow"},
    {"Sharp Cycle", "Controlled breakbeat energy for busy work"},
    {"Task Runner", "Stable movement for high-volume repetitive tasks"},
};

template <size_t N>
QList<Track> makeTracks(Mood mood, const StoredTrack (&stored)[N])
{
    QList<Track> tracks;
    tracks.reserve(N);
    for (size_t i = 0; i < N; ++i) {
        tracks.append(Track(QUuid::createUuid(), mood, QString::fromUtf8(stored[i].title),
                            QString::fromUtf8(stored[i].detail),
                            rawValue(mood) + QLatin1Char('-') + QString::number(i + 1),
                            QStringLiteral("m4a"), TrackAvailability::included()));
    }
    return tracks;
}

Catalog buildCatalog()
{
    Catalog catalog;
    catalog.emplace(Mood::relaxation, makeTracks(Mood::relaxation, k_relaxationTracks));
    catalog.emplace(Mood::focus, makeTracks(Mood::focus, k_focusTracks));
    catalog.emplace(Mood::creative, makeTracks(Mood::creative, k_creativeTracks));
    catalog.emplace(Mood::tempo, makeTracks(Mood::tempo, k_tempoTracks));
    return catalog;
}

} // namespace

const Catalog &catalog()
{
    // A function-local static is built exactly once, even under concurrent first use.
    static const Catalog built = buildCatalog();
    return built;
}
