/*
 * Corrects a sheet's left and top offsets from how far, in millimetres, a printed sheet came out
 * of place. The sheet's values are held as text in m_values, and each edit of a shift refreshes
 * labels showing the present and corrected offsets. OnOK has CheckShifts test the entries, then
 * writes the two new offsets back into m_values and closes. The test sheet is printed with
 * m_values as it stands, so the shifts are measured against the uncorrected offsets.
 */
#include "dialogs/AlignmentDlg.h"

#include "dialogs/SheetPresetDlg.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "res/Resource.h"
#include "settings/LeadingInt.h"

#include <QLineEdit>
#include <cmath>

// Reads left and top with the same function as CurrentOffsets, so the printed sheet and the
// correction start from the same numbers.
CCardLayout CardLayoutFromValues(const CSheetValues& values) {
    CCardLayout layout;
    layout.nColumns = LeadingDecimalInt(values.strColumns);
    layout.nLines = LeadingDecimalInt(values.strLines);
    layout.nWidth = LeadingDecimalInt(values.strWidth);
    layout.nHeight = LeadingDecimalInt(values.strHeight);
    layout.nGap = LeadingDecimalInt(values.strGap);
    layout.nGapLR = LeadingDecimalInt(values.strGapLR);
    layout.nTop = LeadingDecimalInt(values.strTop);
    layout.nLeft = LeadingDecimalInt(values.strLeft);
    return layout;
}

// Both shifts are subtracted after conversion to layout units, so a negative one, for a print too
// far left or too high, raises the offset.
COffsets CorrectOffsets(const COffsets& offsets, double dRightMM, double dDownMM) {
    // Printed too far right: start further left; too far down: a smaller top.
    return {offsets.nLeft - MillimetresToUnits(dRightMM),
            offsets.nTop - MillimetresToUnits(dDownMM)};
}

CAlignmentDlg::CAlignmentDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_ALIGN_PRINT, BN_CLICKED, &CAlignmentDlg::OnPrintSheet);
    BindNotify(IDC_ALIGN_RIGHT, EN_CHANGE, &CAlignmentDlg::OnChangeShift);
    BindNotify(IDC_ALIGN_DOWN, EN_CHANGE, &CAlignmentDlg::OnChangeShift);
}

void CAlignmentDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ALIGN_RIGHT, m_strRight);
    DDX_Text(pDX, IDC_ALIGN_DOWN, m_strDown);
}

bool CAlignmentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ALIGN_NOTE, LoadResString(IDS_ALIGN_NOTE));
    UpdateValueLabels();
    return true;
}

COffsets CAlignmentDlg::CurrentOffsets() const {
    return {LeadingDecimalInt(m_values.strLeft), LeadingDecimalInt(m_values.strTop)};
}

// The typed text has to reach m_strRight and m_strDown first, because the labels are worked out
// from those members.
void CAlignmentDlg::OnChangeShift() {
    UpdateData(true);
    UpdateValueLabels();
}

// Each direction is judged by itself: a shift that does not parse or exceeds kMaxShiftMM shows the
// no-value text, while the other still shows its result. This is a preview only; the limits at the
// sheet's edge are tested in CheckShifts, so an offset shown here can still be refused on OK.
void CAlignmentDlg::UpdateValueLabels() {
    const COffsets current = CurrentOffsets();
    double dRight = 0;
    double dDown = 0;
    const bool bRight = ParseDecimal(m_strRight, &dRight) && std::fabs(dRight) <= kMaxShiftMM;
    const bool bDown = ParseDecimal(m_strDown, &dDown) && std::fabs(dDown) <= kMaxShiftMM;
    const COffsets corrected = CorrectOffsets(current, dRight, dDown);
    const QString strNone = LoadResString(IDS_ALIGN_NO_VALUE);
    SetDlgItemText(IDC_ALIGN_LEFT_VALUE,
                   LoadResString(IDS_ALIGN_LEFT)
                       .arg(QString::number(current.nLeft),
                            bRight ? QString::number(corrected.nLeft) : strNone));
    SetDlgItemText(
        IDC_ALIGN_TOP_VALUE,
        LoadResString(IDS_ALIGN_TOP)
            .arg(QString::number(current.nTop), bDown ? QString::number(corrected.nTop) : strNone));
}

// Returns 0 when both shifts can be used, otherwise the string ID of the message, with *pnIDC
// naming the field to correct. *pOffsets is written once both fields have passed their own tests,
// even if the edge tests then refuse the result, so it counts only when 0 is returned.
int CAlignmentDlg::CheckShifts(COffsets* pOffsets, int* pnIDC) const {
    double dRight = 0;
    double dDown = 0;
    const struct {
        const QString& strText;
        double* pd;
        int nIDC;
    } kFields[] = {
        {m_strRight, &dRight, IDC_ALIGN_RIGHT},
        {m_strDown, &dDown, IDC_ALIGN_DOWN},
    };
    for (const auto& field : kFields) {
        *pnIDC = field.nIDC;
        // An empty field has its own message and is not taken as zero: a direction that printed
        // correctly must be entered as 0.
        if (field.strText.trimmed().isEmpty())
            return IDS_ALIGN_NO_SHIFT;
        if (!ParseDecimal(field.strText, field.pd))
            return IDS_ALIGN_BAD_SHIFT;
        if (std::fabs(*field.pd) > kMaxShiftMM)
            return IDS_ALIGN_SHIFT_TOO_BIG;
    }
    *pOffsets = CorrectOffsets(CurrentOffsets(), dRight, dDown);
    // The first card's edges lie Left + 5 right of and Top - 5 below the printable area's corner.
    if (pOffsets->nLeft + 5 < 0) {
        *pnIDC = IDC_ALIGN_RIGHT;
        // Left may go down to -5, as -5 + 5 is 0; -6 gives -1 and is refused.
        return IDS_ALIGN_OUTSIDE;
    }
    if (pOffsets->nTop - 5 < 0) {
        *pnIDC = IDC_ALIGN_DOWN;
        // Top must be at least 5: 5 - 5 is 0, while 4 gives -1.
        return IDS_ALIGN_OUTSIDE;
    }
    return 0;
}

void CAlignmentDlg::OnOK() {
    UpdateData(true);
    COffsets offsets;
    int nIDC = IDC_ALIGN_RIGHT;
    if (const int nIDS = CheckShifts(&offsets, &nIDC)) {
        CMessageBox::Show(GetSafeHwnd(), LoadResString(nIDS), CMessageBox::Beep);
        if (auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(nIDC))) {
            pEdit->setFocus();
            pEdit->selectAll();
        }
        // Nothing has been stored yet, so the dialog stays open with the old offsets, and the text
        // at fault is selected for retyping.
        return;
    }
    m_values.strLeft = QString::number(offsets.nLeft);
    m_values.strTop = QString::number(offsets.nTop);
    EndDialog(IDOK);
}

void CAlignmentDlg::OnPrintSheet() {
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    // The layout as it stands, before this dialog's correction.
    CAlignmentSheet sheet(CardLayoutFromValues(m_values));
    // The sheet lives on the stack, so PrintView must be finished with it by the time it returns.
    pApp->PrintView(&sheet, GetSafeHwnd(), LoadResString(IDS_ALIGN_DOC_TITLE));
}
