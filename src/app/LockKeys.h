// The states of Caps Lock, Num Lock and Scroll Lock, as the keyboard's lights show them.
//
// Only X11 lets a program read them at any time (the XKB indicators, one request to the server).
// On Wayland and the offscreen platform Qt gives no way to read them, so they read as off there.
#pragma once

class CLockKeys {
public:
    enum EKey { Caps, Num, Scroll };
    // True when the platform lets the program read the lock states.
    static bool IsReadable();
    // Reads all three afresh.
    static void Refresh();
    // The state read by the last Refresh.
    static bool IsOn(EKey eKey);
};
