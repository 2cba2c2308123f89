/*
 * Asks which faces of the cards to print and keeps the answer in the profile for the next job.
 * RunPrintSidesDialog sets the titles and m_sides before DoModal; OnInitDialog turns m_sides into
 * a list index, and DoDataExchange turns the index back into m_sides. The caller's pSides and the
 * profile change only on IDOK.
 */
#include "dialogs/PrintSidesDlg.h"

#include "platform/WinApp.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "view/ZarvokView.h"

#include <QComboBox>

namespace {
const QString kSettings = QStringLiteral("Settings");
const QString kPrintSides = QStringLiteral("PrintSides");

// Entry n is the text of kChoices[n], so the two tables keep the same order and length.
constexpr int kChoiceTexts[] = {IDS_SIDES_FRONT,       IDS_SIDES_BACK,
                                IDS_SIDES_DUPLEX_LONG, IDS_SIDES_DUPLEX_SHORT,
                                IDS_SIDES_MANUAL_LONG, IDS_SIDES_MANUAL_SHORT};
} // namespace

const CPrintSides CPrintSidesDlg::kChoices[6] = {
    {ESides::Front, EFlip::LongEdge},  {ESides::Back, EFlip::LongEdge},
    {ESides::Duplex, EFlip::LongEdge}, {ESides::Duplex, EFlip::ShortEdge},
    {ESides::Manual, EFlip::LongEdge}, {ESides::Manual, EFlip::ShortEdge},
};

CPrintSidesDlg::CPrintSidesDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {}

void CPrintSidesDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, IDC_SIDES_LIST, m_nChoice);
    // An index outside 0 to 5, such as -1 for a list without a selection, leaves m_sides as it
    // was.
    if (pDX->m_bSaveAndValidate && m_nChoice >= 0 && m_nChoice < 6)
        m_sides = kChoices[m_nChoice];
}

bool CPrintSidesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SIDES_NOTE, LoadResString(IDS_SIDES_NOTE).arg(m_strFront, m_strBack));
    if (auto* pList = qobject_cast<QComboBox*>(GetDlgItem(IDC_SIDES_LIST))) {
        for (int nIDS : kChoiceTexts)
            pList->addItem(LoadResString(nIDS));
    }
    // The backs alone print the same page whichever edge was remembered for them.
    m_nChoice = 0;
    for (int i = 0; i < 6; ++i) {
        // Back with ShortEdge equals no entry, so the second test picks entry 1 for it.
        if (kChoices[i] == m_sides ||
            (m_sides.eSides == ESides::Back && kChoices[i].eSides == ESides::Back))
            m_nChoice = i;
    }
    // Comes after the entries are added, as an index can select only an entry that exists.
    UpdateData(false);
    return true;
}

int RunPrintSidesDialog(CZarvokView* pView, CPrintSides* pSides) {
    CWinApp* pApp = AfxGetApp();
    CPrintSidesDlg dlg(pView->window());
    // The current title's back, or the second column's when only that one has a back.
    const CCardDesign& design = pView->GetDesign();
    const bool bSecond = !design.back.has_value() && design.back2.has_value();
    dlg.m_strFront = bSecond ? design.title2.strName : design.title.strName;
    dlg.m_strBack = bSecond       ? design.back2->strName
                    : design.back ? design.back->strName
                                  : design.title.strBackTitle;
    CPrintSides remembered;
    // With nothing stored, the default choice's own key is parsed.
    if (pApp)
        ParsePrintSides(pApp->GetProfileString(kSettings, kPrintSides, PrintSidesKey(remembered)),
                        &remembered);
    dlg.m_sides = remembered;
    const int nResult = dlg.DoModal();
    if (nResult != IDOK)
        return IDCANCEL;
    *pSides = dlg.m_sides;
    if (pApp)
        pApp->WriteProfileString(kSettings, kPrintSides, PrintSidesKey(dlg.m_sides));
    return IDOK;
}
