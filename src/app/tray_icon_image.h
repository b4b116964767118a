#pragma once

#include <QIcon>

class ResourceLocator;

// The tray icon's image: the artwork "MenuBarIcon" (22 px) and its @2x (44 px), each kept as a
// pixmap of its own pixel size, so that a StatusNotifier host receives both and a HiDPI panel
// gets the sharp one. Without the artwork the icon is a plain disc that can still be seen and
// clicked, and stderr says once per run why.
QIcon trayIconImage(const ResourceLocator &resources);
