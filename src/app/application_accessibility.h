#pragma once

// Makes the panel reachable by screen readers. Qt's accessible application lists top-level
// windows but leaves popups out, and the panel is a popup on X11: this installs an application
// interface that lists visible popups too (menus excepted: those announce themselves), gives
// the panel's window and the settings window the role of a window, and the settings window's
// divider that of a separator. Call once, early in start-up, before anything asks Qt for the
// application's accessible interface.
void installApplicationAccessibility();
