/*
 * Keeps a snapshot of the three lock keys in g_nState, one bit for each EKey value. Refresh fills
 * it from the reader if one is set, otherwise from the XKB indicators, and IsOn only looks at the
 * snapshot, so it is as old as the last Refresh.
 */
#include "platform/LockKeys.h"

#include <QGuiApplication>

#ifdef ZARVOK_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace {

unsigned g_nState = 0;

// A local static is built on first use, whatever the order in which other statics are set up.
std::function<unsigned()>& TheReader() {
    static std::function<unsigned()> s_fnRead;
    return s_fnRead;
}

#ifdef ZARVOK_HAVE_X11
Display* X11Display() {
    auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return pX11 ? pX11->display() : nullptr;
}

// The indicator bit of each lock, found once by the names XKB gives its lights.
struct CIndicators {
    // -1 marks a lock whose light was not found; Refresh passes over it.
    int aIndex[3] = {-1, -1, -1};
    explicit CIndicators(Display* pDisplay) {
        const char* const apszNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i) {
            // True asks only for an existing atom, so an unknown name gives None.
            const Atom atom = XInternAtom(pDisplay, apszNames[i], True);
            int nIndex = -1;
            if (atom != None &&
                XkbGetNamedIndicator(pDisplay, atom, &nIndex, nullptr, nullptr, nullptr))
                aIndex[i] = nIndex;
        }
    }
};
#endif

} // namespace

bool CLockKeys::IsReadable() {
    if (TheReader())
        return true;
#ifdef ZARVOK_HAVE_X11
    return X11Display() != nullptr;
#else
    return false;
#endif
}

void CLockKeys::Refresh() {
    // Cleared first, so that every early return below leaves all locks off.
    g_nState = 0;
    if (const std::function<unsigned()>& fnRead = TheReader()) {
        g_nState = fnRead() & 7u;
        return;
    }
#ifdef ZARVOK_HAVE_X11
    Display* pDisplay = X11Display();
    if (!pDisplay)
        return;
    static const CIndicators s_indicators(pDisplay);
    unsigned nLights = 0;
    if (XkbGetIndicatorState(pDisplay, XkbUseCoreKbd, &nLights) != Success)
        return;
    // Moves each light to its EKey bit: if Num Lock is light 4, nLights 0x10 sets bit 1, value 2.
    for (int i = 0; i < 3; ++i) {
        if (s_indicators.aIndex[i] >= 0 && (nLights & (1u << s_indicators.aIndex[i])))
            g_nState |= 1u << i;
    }
#endif
}

void CLockKeys::SetReader(std::function<unsigned()> fnRead) {
    TheReader() = std::move(fnRead);
}

bool CLockKeys::IsOn(EKey eKey) {
    return (g_nState & (1u << int(eKey))) != 0;
}
