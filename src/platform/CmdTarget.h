// Command routing: objects that answer commands by id through a table of handlers, the way the
// framework's message maps do.
#pragma once

#include "platform/CmdUI.h"

#include <cstddef>

enum ECmdCode {
    CN_COMMAND,           // run the command's handler
    CN_UPDATE_COMMAND_UI, // run its update handler on the CCmdUI
    CN_HANDLER_QUERY,     // only tell whether a handler exists
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // True when this target (or one it routes to) handled nCode for command nID.
    virtual bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
        (void)nID;
        (void)nCode;
        (void)pCmdUI;
        return false;
    }
};

// One row of a command table: the handler, the update handler, or both.
template <class T> struct CCmdEntry {
    int nID;
    void (T::*pfnCommand)();
    void (T::*pfnUpdate)(CCmdUI*);
};

// Looks nID up in a command table and runs what nCode asks for.
template <class T, std::size_t N>
bool DispatchCmdMsg(T* pTarget, const CCmdEntry<T> (&table)[N], int nID, int nCode,
                    CCmdUI* pCmdUI) {
    for (const CCmdEntry<T>& entry : table) {
        if (entry.nID != nID)
            continue;
        switch (nCode) {
        case CN_COMMAND:
            if (!entry.pfnCommand)
                continue;
            (pTarget->*entry.pfnCommand)();
            return true;
        case CN_UPDATE_COMMAND_UI:
            if (!entry.pfnUpdate || !pCmdUI)
                continue;
            (pTarget->*entry.pfnUpdate)(pCmdUI);
            return true;
        case CN_HANDLER_QUERY:
            if (entry.pfnCommand)
                return true;
            continue;
        default:
            return false;
        }
    }
    return false;
}
