/*
 * Runs the colour choice through a hook if one is set, otherwise through Qt's dialog, and reduces
 * both to an optional colour.
 */
#include "platform/ColorDialog.h"

#include "platform/Dialog.h"

#include <QColorDialog>

namespace {

CColorDialog::Hook& TheHook() {
    static CColorDialog::Hook s_fn;
    return s_fn;
}

} // namespace

CColorDialog::CColorDialog(COLORREF clrInit, QWidget* pParentWnd)
    : m_clrInit(clrInit), m_clrResult(clrInit), m_pParentWnd(pParentWnd) {}

int CColorDialog::DoModal() {
    std::optional<COLORREF> chosen;
    if (TheHook()) {
        chosen = TheHook()(m_clrInit);
    } else {
        const QColor color = QColorDialog::getColor(
            QColor(GetRValue(m_clrInit), GetGValue(m_clrInit), GetBValue(m_clrInit)), m_pParentWnd);
        // Qt reports Cancel as an invalid colour, which leaves chosen empty.
        if (color.isValid())
            chosen = RGB(color.red(), color.green(), color.blue());
    }
    // On Cancel m_clrResult keeps its value, at first the initial colour.
    if (!chosen)
        return IDCANCEL;
    m_clrResult = *chosen;
    return IDOK;
}

void CColorDialog::SetHook(Hook fn) {
    TheHook() = std::move(fn);
}
