#pragma once

#include <QString>

// The message in double quotes with ", \ and control characters escaped, as a debug print
// shows a string: Say "hi" -> "Say \"hi\"".
QString debugQuoted(const QString &message);

// Writes debugQuoted(message) and a line break to standard output, flushed.
void writeConsoleLine(const QString &message);
