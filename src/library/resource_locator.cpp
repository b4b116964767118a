#include "library/resource_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <optional>
#include <utility>

namespace {
QMutex g_mainMutex;
std::optional<ResourceLocator> g_main;
} // namespace

ResourceLocator::ResourceLocator(QString root) : m_root(std::move(root)) {}

ResourceLocator ResourceLocator::applicationDefault()
{
    const QString binDir = QCoreApplication::applicationDirPath();
    if (!binDir.isEmpty()) {
        const QString installed = QDir::cleanPath(binDir + QStringLiteral("/../share/solvane"));
        if (QFileInfo(installed).isDir())
            return ResourceLocator(installed);
    }
    return ResourceLocator(QStringLiteral(SOLVANE_SOURCE_RESOURCES));
}

ResourceLocator ResourceLocator::main()
{
    QMutexLocker lock(&g_mainMutex);
    if (!g_main)
        g_main = applicationDefault();
    return *g_main;
}

void ResourceLocator::setMain(const ResourceLocator &locator)
{
    QMutexLocker lock(&g_mainMutex);
    g_main = locator;
}

QString ResourceLocator::pathForResource(const QString &name, const QString &extension,
                                         const QString &subdirectory) const
{
    if (name.isEmpty())
        return {};
    QString relative = name;
    if (!extension.isEmpty())
        relative += QLatin1Char('.') + extension;
    const QFileInfo info(QDir(m_root).filePath(subdirectory + QLatin1Char('/') + relative));
    if (!info.isFile() || !info.isReadable())
        return {};
    return info.absoluteFilePath();
}
