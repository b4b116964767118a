#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh temporary prefix with this build tree installed into it by `cmake --install`.
class InstallPrefix
{
public:
    // Installs at once; ok() tells whether it worked, log() what cmake printed.
    InstallPrefix();

    bool ok() const { return m_ok; }
    const QString &log() const { return m_log; }
    QString path(const QString &relative = {}) const;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_log;
};
