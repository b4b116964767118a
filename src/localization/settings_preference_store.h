#pragma once

#include "localization/preference_storing.h"

#include <QString>

// Preferences in an INI file in QSettings' format, keys in its [General] section. Writing goes
// through QSettings; reading parses the file itself (see stringValue()).
class SettingsPreferenceStore : public PreferenceStoring
{
public:
    // Files larger than this are not a preference file anyone wrote: none of their values count.
    static constexpr qint64 maxFileSize = 64 * 1024;

    explicit SettingsPreferenceStore(QString filePath = defaultFilePath());

    // solvane/solvane.conf in $XDG_CONFIG_HOME when that is an absolute path, else in ~/.config.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    // Reads at most maxFileSize bytes of a regular file, in one pass and without copying it; a
    // UTF-8 byte order mark at the start is skipped. The file is never written here.
    QString stringValue(const QString &key) const override;
    void setStringValue(const QString &key, const QString &text) override;

private:
    QString m_filePath;
};
