#include "localization/settings_preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <utility>

SettingsPreferenceStore::SettingsPreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString SettingsPreferenceStore::defaultFilePath()
{
    // The XDG base directory rules say a relative value is invalid and must be ignored.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/solvane/solvane.conf");
}

QString SettingsPreferenceStore::stringValue(const QString &key) const
{
    if (!QFileInfo(m_filePath).isFile())
        return {};
    // QSettings keeps parsed files in a process-wide cache and re-reads one only when its size
    // or millisecond timestamp changed, so a rewrite of equal size within the same millisecond
    // would go unseen. Parsing a private copy under a fresh name always sees what is on disk.
    QTemporaryDir snapshotDir;
    if (!snapshotDir.isValid())
        return {};
    const QString snapshotPath = snapshotDir.filePath(QStringLiteral("snapshot.conf"));
    if (!QFile::copy(m_filePath, snapshotPath))
        return {};
    QSettings settings(snapshotPath, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    // A file QSettings cannot parse cleanly is not trusted for any of its values.
    if (settings.status() != QSettings::NoError || value.typeId() != QMetaType::QString)
        return {};
    return value.toString();
}

void SettingsPreferenceStore::setStringValue(const QString &key, const QString &text)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, text);
    settings.sync();
}
