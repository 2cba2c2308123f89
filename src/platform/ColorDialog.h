// The system's colour dialog, run modally, as a COLORREF in and out.
#pragma once

#include "wintypes/WinTypes.h"

#include <functional>
#include <optional>

class QWidget;

class CColorDialog {
public:
    // The dialog starts at clrInit (black unless given).
    explicit CColorDialog(COLORREF clrInit = 0, QWidget* pParentWnd = nullptr);

    // IDOK with the chosen colour in GetColor(), or IDCANCEL.
    int DoModal();
    COLORREF GetColor() const { return m_clrResult; }

    // While a hook is set it answers every colour dialog instead of the user: it gets the
    // initial colour and returns the chosen one, or nothing for Cancel.
    using Hook = std::function<std::optional<COLORREF>(COLORREF clrInit)>;
    static void SetHook(Hook fn);

private:
    COLORREF m_clrInit;
    COLORREF m_clrResult;
    QWidget* m_pParentWnd;
};
