#pragma once

#include <QLoggingCategory>

// What GStreamer reports while a track plays (warnings, errors, a lost output): one line
// each on standard error, apart from the console lines of failed starts on standard output.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
