// Which faces of the cards a job prints, asked before printing a title that has a back: 表のみ,
// 裏のみ, 両面 or 手動両面, each two-sided choice turned about the long or the short edge.
#pragma once

#include "platform/Dialog.h"
#include "settings/PrintSides.h"

class CZarvokView;

class CPrintSidesDlg : public CDialog {
public:
    enum { IDD = 141 };
    enum {
        IDC_SIDES_LIST = 32801,
        IDC_SIDES_NOTE = 32802,
    };

    explicit CPrintSidesDlg(QWidget* pParentWnd = nullptr);

    // In: the choice the list opens on; out, after OK: the one chosen.
    CPrintSides m_sides;
    // The front's and the back's titles, for the note.
    QString m_strFront;
    QString m_strBack;

    // The list's entries in their order.
    static const CPrintSides kChoices[6];

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nChoice = 0;
};

// Runs the dialog over the window of pView (not null) with the remembered choice
// ("Settings"/"PrintSides" through the application's profile functions), remembers what OK chose;
// IDOK or IDCANCEL.
int RunPrintSidesDialog(CZarvokView* pView, CPrintSides* pSides);
