#!/usr/bin/python3
"""Prints an application's accessible tree as a screen reader reads it over AT-SPI.

One line per node: indentation for depth, the role, the name in quotes, and for nodes with a
value (progress bars) the value and its range. Usage: atspi_dump.py <application name>.
Exits 1 when no application of that name is registered.
"""
import sys

import pyatspi


def walk(node, depth, out):
    line = '%s%s "%s"' % ('  ' * depth, node.getRoleName(), node.name)
    try:
        value = node.queryValue()
        line += ' value=%g [%g..%g]' % (value.currentValue, value.minimumValue,
                                       value.maximumValue)
    except NotImplementedError:
        pass
    out.append(line)
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    wanted = sys.argv[1].lower()
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and (app.name or '').lower() == wanted:
            out = []
            walk(app, 0, out)
            print('\n'.join(out))
            return 0
    print('no application named %s' % wanted, file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
