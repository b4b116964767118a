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
    // No subfolder means the root itself; joining an empty one with '/' would make the path
    // absolute and look at the top of the file system.
    const QDir root(m_root);
    const QFileInfo info(subdirectory.isEmpty()
                             ? root.filePath(relative)
                             : root.filePath(subdirectory + QLatin1Char('/') + relative));
    // A file that is there is found, readable or not: whoever reads it reports why it could
    // not, which says more than "missing".
    if (!info.isFile())
        return {};
    return info.absoluteFilePath();
}
