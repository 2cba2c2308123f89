/*
 * Holds one program-wide set of hooks, empty until set and replaced as a whole.
 */
#include "view/EditorHooks.h"

namespace {
CEditorHooks& Hooks() {
    static CEditorHooks s_hooks;
    return s_hooks;
}
} // namespace

void SetEditorHooks(CEditorHooks hooks) {
    Hooks() = std::move(hooks);
}

const CEditorHooks& GetEditorHooks() {
    return Hooks();
}
