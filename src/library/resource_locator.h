#pragma once

#include <QString>

// Finds the application's resource files by name, extension and subfolder ("PreviewAudio",
// "CoverImages"), under one root folder. The installed application's root is share/solvane
// beside its prefix; in the build tree it is the repository's resources/. Tests root it at a
// folder of their own.
class ResourceLocator
{
public:
    explicit ResourceLocator(QString root);

    // The root for this process: share/solvane next to the binary's prefix when that exists,
    // otherwise the source tree's resources/.
    static ResourceLocator applicationDefault();

    // The process-wide locator the cover loader and the player use; applicationDefault() until
    // setMain() replaces it (tests do, before any lookup).
    static ResourceLocator main();
    static void setMain(const ResourceLocator &locator);

    const QString &root() const { return m_root; }

    // The absolute path of root/subdirectory/name.extension if that is a readable regular
    // file, else an empty string. An empty subdirectory names the root itself.
    QString pathForResource(const QString &name, const QString &extension,
                            const QString &subdirectory) const;

private:
    QString m_root;
};
