/*
 * Holds one set of hooks for the whole program, empty until SetCardEditHooks replaces it.
 */
#include "view/CardEditHooks.h"

namespace {
CCardEditHooks& Hooks() {
    static CCardEditHooks s_hooks;
    return s_hooks;
}
} // namespace

void SetCardEditHooks(CCardEditHooks hooks) {
    Hooks() = std::move(hooks);
}

const CCardEditHooks& GetCardEditHooks() {
    return Hooks();
}
