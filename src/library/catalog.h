#pragma once

#include "library/track.h"

#include <QList>

#include <map>

// Mode -> its sixteen tracks in catalogue order; ordered by mode declaration order.
using Catalog = std::map<Mood, QList<Track>>;

// The shipped catalogue, built on first use and never changed. Track ids are fresh each launch.
const Catalog &catalog();
