#pragma once
// What tests read back from a desktop the way a panel or a person would: the tray item's menu
// as com.canonical.dbusmenu lays it out, and a window's place as xdotool reports it.

#include <QDBusArgument>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QVariantMap>

// One entry of a dbusmenu layout, with its children.
struct MenuEntry
{
    int id = 0;
    QVariantMap properties;
    QList<MenuEntry> children;
};

const QDBusArgument &operator>>(const QDBusArgument &argument, MenuEntry &entry);

// Every labelled entry below `entry` (itself included), by label.
QMap<QString, int> menuIdsByLabel(const MenuEntry &entry);

// The output of `xdotool getwindowgeometry --shell` as a rectangle.
QRect parseWindowGeometry(const QString &shellOutput);
