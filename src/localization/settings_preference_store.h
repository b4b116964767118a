#pragma once

#include "localization/preference_storing.h"

#include <QString>

// Preferences in an INI file through QSettings, keys in its [General] section.
class SettingsPreferenceStore : public PreferenceStoring
{
public:
    explicit SettingsPreferenceStore(QString filePath = defaultFilePath());

    // solvane/solvane.conf in $XDG_CONFIG_HOME when that is an absolute path, else in ~/.config.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    QString stringValue(const QString &key) const override;
    void setStringValue(const QString &key, const QString &text) override;

private:
    QString m_filePath;
};
