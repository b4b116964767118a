#include "install_prefix.h"

#include <QProcess>

InstallPrefix::InstallPrefix()
{
    if (!m_dir.isValid()) {
        m_log = QStringLiteral("cannot create a temporary folder: ") + m_dir.errorString();
        return;
    }
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(SOLVANE_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(SOLVANE_BUILD_DIR),
                 QStringLiteral("--prefix"), m_dir.path()});
    const bool finished = cmake.waitForFinished(120000);
    m_log = QString::fromLocal8Bit(cmake.readAll());
    m_ok = finished && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

QString InstallPrefix::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
}
