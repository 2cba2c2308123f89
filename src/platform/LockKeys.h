// The states of Caps Lock, Num Lock and Scroll Lock, as the keyboard's lights show them.
//
// Only X11 lets a program read them at any time (the XKB indicators, one request to the server).
// On Wayland and the offscreen platform Qt gives no way to read them, so they read as off there.
// The frame reads them when a lock key goes down or up and when its window becomes active.
#pragma once

#include <functional>

class CLockKeys {
public:
    enum EKey { Caps, Num, Scroll };
    // True when the platform (or a reader set below) lets the program read the lock states.
    static bool IsReadable();
    // Reads all three afresh.
    static void Refresh();
    // Reads through fnRead instead of the platform (tests): bit 1 << EKey for each lock that is
    // on. An empty function goes back to the platform.
    static void SetReader(std::function<unsigned()> fnRead);
    // The state read by the last Refresh.
    static bool IsOn(EKey eKey);
};
