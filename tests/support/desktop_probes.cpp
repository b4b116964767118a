#include "desktop_probes.h"

#include <QDBusVariant>

const QDBusArgument &operator>>(const QDBusArgument &argument, MenuEntry &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuEntry childEntry;
        child.variant().value<QDBusArgument>() >> childEntry;
        entry.children << childEntry;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QMap<QString, int> menuIdsByLabel(const MenuEntry &entry)
{
    QMap<QString, int> ids;
    const QString label = entry.properties.value(QStringLiteral("label")).toString();
    if (!label.isEmpty())
        ids.insert(label, entry.id);
    for (const MenuEntry &child : entry.children)
        ids.insert(menuIdsByLabel(child));
    return ids;
}

QRect parseWindowGeometry(const QString &shellOutput)
{
    QRect geometry;
    for (const QString &line : shellOutput.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("X"))
            geometry.moveLeft(value);
        else if (key == QLatin1String("Y"))
            geometry.moveTop(value);
        else if (key == QLatin1String("WIDTH"))
            geometry.setWidth(value);
        else if (key == QLatin1String("HEIGHT"))
            geometry.setHeight(value);
    }
    return geometry;
}
