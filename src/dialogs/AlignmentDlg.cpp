/*
 * Turns the shift measured on a printed alignment sheet into new Left and Top offsets, and for
 * two-sided cards into new offsets for the back. The sheet is printed with the offsets in force,
 * the user types how far off it came out, and the labels show the corrected numbers beside the
 * current ones. Nothing is stored until OK: the shifts are checked first, then the grid they lead
 * to is tested against the printable area. Offsets are whole units of 0.254 mm, a hundredth of an
 * inch, while shifts are typed in millimetres.
 */
#include "dialogs/AlignmentDlg.h"

#include "dialogs/SheetPresetDlg.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/LeadingInt.h"

#include <QLineEdit>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstdint>

// Converts with LeadingDecimalInt, as CurrentOffsets and OffAreaText do, so the printed sheet and
// the checks read the same text as the same numbers.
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

// The shift is subtracted, so a negative one moves the print right or down. With Left 20, a sheet
// printed 2.54 mm too far right is 10 units off and gets Left 10.
COffsets CorrectOffsets(const COffsets& offsets, double dRightMM, double dDownMM) {
    // Printed too far right: start further left; too far down: a smaller top.
    return {offsets.nLeft - MillimetresToUnits(dRightMM),
            offsets.nTop - MillimetresToUnits(dDownMM)};
}

// The four shift fields share one handler, because UpdateValueLabels rewrites all the labels
// whichever field changed.
CAlignmentDlg::CAlignmentDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_ALIGN_PRINT, BN_CLICKED, &CAlignmentDlg::OnPrintSheet);
    BindNotify(IDC_ALIGN_RIGHT, EN_CHANGE, &CAlignmentDlg::OnChangeShift);
    BindNotify(IDC_ALIGN_DOWN, EN_CHANGE, &CAlignmentDlg::OnChangeShift);
    BindNotify(IDC_ALIGN_BACK_RIGHT, EN_CHANGE, &CAlignmentDlg::OnChangeShift);
    BindNotify(IDC_ALIGN_BACK_DOWN, EN_CHANGE, &CAlignmentDlg::OnChangeShift);
    BindNotify(IDC_ALIGN_TWO_SIDED, BN_CLICKED, &CAlignmentDlg::OnTwoSided);
}

// The shifts are exchanged as text, so an empty or half-typed number can be held as it is and
// judged later by CheckShifts.
void CAlignmentDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ALIGN_RIGHT, m_strRight);
    DDX_Text(pDX, IDC_ALIGN_DOWN, m_strDown);
    DDX_Check(pDX, IDC_ALIGN_TWO_SIDED, m_bTwoSided);
    DDX_Text(pDX, IDC_ALIGN_BACK_RIGHT, m_strBackRight);
    DDX_Text(pDX, IDC_ALIGN_BACK_DOWN, m_strBackDown);
}

bool CAlignmentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ALIGN_NOTE, LoadResString(IDS_ALIGN_NOTE));
    SetDlgItemText(IDC_ALIGN_BACK_NOTE, LoadResString(IDS_ALIGN_BACK_NOTE));
    UpdateValueLabels();
    EnableBackFields();
    return true;
}

// The check box must be read into m_bTwoSided first, since EnableBackFields goes by the member and
// not by the control.
void CAlignmentDlg::OnTwoSided() {
    UpdateData(true);
    EnableBackFields();
}

void CAlignmentDlg::EnableBackFields() {
    for (int nID : {IDC_ALIGN_BACK_RIGHT, IDC_ALIGN_BACK_DOWN, IDC_ALIGN_BACK_RIGHT_VALUE,
                    IDC_ALIGN_BACK_DOWN_VALUE, IDC_ALIGN_BACK_NOTE}) {
        if (QWidget* pCtrl = GetDlgItem(nID))
            pCtrl->setEnabled(m_bTwoSided != 0);
    }
}

COffsets CAlignmentDlg::CurrentOffsets() const {
    return {LeadingDecimalInt(m_values.strLeft), LeadingDecimalInt(m_values.strTop)};
}

void CAlignmentDlg::OnChangeShift() {
    UpdateData(true);
    UpdateValueLabels();
}

// Works from the members alone, so a caller reacting to typing has to call UpdateData(true) before
// it. A shift that does not parse or exceeds kMaxShiftMM shows the "no value" text instead of a
// corrected number, without a message.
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
    // The back is moved right and down by its offsets, so a back printed too far right needs
    // a smaller one, as the front's.
    double dBackRight = 0;
    double dBackDown = 0;
    const bool bBackRight =
        ParseDecimal(m_strBackRight, &dBackRight) && std::fabs(dBackRight) <= kMaxShiftMM;
    const bool bBackDown =
        ParseDecimal(m_strBackDown, &dBackDown) && std::fabs(dBackDown) <= kMaxShiftMM;
    const COffsets back = CorrectOffsets({m_nBackLeft, m_nBackTop}, dBackRight, dBackDown);
    SetDlgItemText(
        IDC_ALIGN_BACK_RIGHT_VALUE,
        LoadResString(IDS_ALIGN_BACK_RIGHT)
            .arg(QString::number(m_nBackLeft), bBackRight ? QString::number(back.nLeft) : strNone));
    SetDlgItemText(
        IDC_ALIGN_BACK_DOWN_VALUE,
        LoadResString(IDS_ALIGN_BACK_DOWN)
            .arg(QString::number(m_nBackTop), bBackDown ? QString::number(back.nTop) : strNone));
}

// Returns 0 when the shifts are usable, otherwise the string ID of the first problem, with *pnIDC
// naming the field to go back to. The offsets are written only once every field that counts has
// passed. In one-sided mode the back shifts stay 0.
int CAlignmentDlg::CheckShifts(COffsets* pOffsets, COffsets* pBack, int* pnIDC) const {
    double dRight = 0;
    double dDown = 0;
    double dBackRight = 0;
    double dBackDown = 0;
    const struct {
        const QString& strText;
        double* pd;
        int nIDC;
    } kFields[] = {
        {m_strRight, &dRight, IDC_ALIGN_RIGHT},
        {m_strDown, &dDown, IDC_ALIGN_DOWN},
        {m_strBackRight, &dBackRight, IDC_ALIGN_BACK_RIGHT},
        {m_strBackDown, &dBackDown, IDC_ALIGN_BACK_DOWN},
    };
    for (const auto& field : kFields) {
        // The back's fields count in two-sided mode alone.
        if (!m_bTwoSided &&
            (field.nIDC == IDC_ALIGN_BACK_RIGHT || field.nIDC == IDC_ALIGN_BACK_DOWN))
            continue;
        *pnIDC = field.nIDC;
        // Blank text is told apart from unreadable text, so a user with nothing to correct must
        // type 0.
        if (field.strText.trimmed().isEmpty())
            return IDS_ALIGN_NO_SHIFT;
        if (!ParseDecimal(field.strText, field.pd))
            return IDS_ALIGN_BAD_SHIFT;
        // The limit holds in both directions, and a shift of exactly kMaxShiftMM is accepted.
        if (std::fabs(*field.pd) > kMaxShiftMM)
            return IDS_ALIGN_SHIFT_TOO_BIG;
    }
    *pBack = CorrectOffsets({m_nBackLeft, m_nBackTop}, dBackRight, dBackDown);
    *pOffsets = CorrectOffsets(CurrentOffsets(), dRight, dDown);
    // The first card's edges lie Left + 5 right of and Top - 5 below the printable area's corner.
    if (pOffsets->nLeft + 5 < 0) {
        *pnIDC = IDC_ALIGN_RIGHT;
        return IDS_ALIGN_OUTSIDE;
    }
    // Top 5 puts the card edge exactly on the area's border and passes; Top 4 is refused. For Left
    // the smallest value accepted is -5.
    if (pOffsets->nTop - 5 < 0) {
        *pnIDC = IDC_ALIGN_DOWN;
        return IDS_ALIGN_OUTSIDE;
    }
    return 0;
}

// Returns an empty text when the grid fits or when no printable area is known. The sums are 64-bit
// because typed counts and sizes can multiply past 32 bits.
QString CAlignmentDlg::OffAreaText(const COffsets& offsets, int* pnIDC) const {
    if (m_sizeArea.isEmpty())
        return {};
    // With 0 columns the sum below would subtract a card's width, so at least one column is
    // counted.
    const std::int64_t nColumns = std::max(LeadingDecimalInt(m_values.strColumns), 1);
    const std::int64_t nLines = LeadingDecimalInt(m_values.strLines);
    const std::int64_t nWidth = LeadingDecimalInt(m_values.strWidth);
    const std::int64_t nHeight = LeadingDecimalInt(m_values.strHeight);
    const std::int64_t nGap = LeadingDecimalInt(m_values.strGap);
    const std::int64_t nGapLR = LeadingDecimalInt(m_values.strGapLR);
    auto mm = [](std::int64_t nUnits) { return QString::number(double(nUnits) * 0.254, 'f', 1); };
    // Gaps lie only between cards. Left 10 with two columns of 350 and no gap ends at 10 + 5 + 350
    // + 350 = 715; an area 7 inches wide is 700 units, so 15 units, 3.8 mm, are reported.
    const std::int64_t nRight = offsets.nLeft + 5 + (nColumns - 1) * (nWidth + nGapLR) + nWidth;
    const std::int64_t nAreaWidth = std::llround(m_sizeArea.width() * 100);
    if (nLines > 0 && nRight > nAreaWidth) {
        *pnIDC = IDC_ALIGN_RIGHT;
        return LoadResString(IDS_ALIGN_OFF_RIGHT)
            .arg(QString::number(nColumns), mm(nRight - nAreaWidth));
    }
    const std::int64_t nBottom = offsets.nTop - 5 + (nLines - 1) * (nHeight + nGap) + nHeight;
    const std::int64_t nAreaHeight = std::llround(m_sizeArea.height() * 100);
    if (nLines > 0 && nBottom > nAreaHeight) {
        *pnIDC = IDC_ALIGN_DOWN;
        return LoadResString(IDS_ALIGN_OFF_BOTTOM)
            .arg(QString::number(nLines), mm(nBottom - nAreaHeight));
    }
    return {};
}

void CAlignmentDlg::OnOK() {
    UpdateData(true);
    COffsets offsets;
    COffsets back{m_nBackLeft, m_nBackTop};
    int nIDC = IDC_ALIGN_RIGHT;
    QString strProblem;
    // The area test needs the offsets CheckShifts fills in, so it runs only after that has
    // returned 0.
    if (const int nIDS = CheckShifts(&offsets, &back, &nIDC))
        strProblem = LoadResString(nIDS);
    else
        strProblem = OffAreaText(offsets, &nIDC);
    if (!strProblem.isEmpty()) {
        CMessageBox::Show(GetSafeHwnd(), strProblem, CMessageBox::Beep);
        if (auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(nIDC))) {
            pEdit->setFocus();
            pEdit->selectAll();
        }
        return;
    }
    // Reached only when both checks passed: a refused OK leaves the values untouched and the
    // dialog open.
    m_values.strLeft = QString::number(offsets.nLeft);
    m_values.strTop = QString::number(offsets.nTop);
    if (m_bTwoSided) {
        m_nBackLeft = back.nLeft;
        m_nBackTop = back.nTop;
    }
    EndDialog(IDOK);
}

void CAlignmentDlg::OnPrintSheet() {
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    UpdateData(true);
    // The layout as it stands, before this dialog's correction.
    CAlignmentSheet sheet(CardLayoutFromValues(m_values));
    if (!m_bTwoSided) {
        pApp->PrintView(&sheet, GetSafeHwnd(), LoadResString(IDS_ALIGN_DOC_TITLE));
        return;
    }
    sheet.SetFaces(CAlignmentSheet::EFaces::Both, m_paper, m_nBackLeft, m_nBackTop);
    QPrinter* pPrinter = pApp->GetPrinter();
    if (!pApp->CanPrintTwoSided()) {
        if (pApp->DoQuestionBox(LoadResString(IDS_SIDES_NO_DUPLEX).arg(pPrinter->printerName())) ==
            IDYES)
            PrintSheetByHand(&sheet);
        return;
    }
    // The sheet's two pages on the two faces of one sheet of paper.
    const QPrinter::DuplexMode eDuplex = pPrinter->duplex();
    pPrinter->setDuplex(QPrinter::DuplexLongSide);
    pApp->PrintView(&sheet, GetSafeHwnd(), LoadResString(IDS_ALIGN_DOC_TITLE));
    pPrinter->setDuplex(eDuplex);
}

// Prints the front, has the user turn the paper, then prints the back with the same sheet object.
// A front that was not printed ends it quietly; declining to turn the paper brings a notice that
// only the front was done. The caller has already made sure the application object exists.
void CAlignmentDlg::PrintSheetByHand(CAlignmentSheet* pSheet) {
    CWinApp* pApp = AfxGetApp();
    pSheet->SetFaces(CAlignmentSheet::EFaces::Front, m_paper, m_nBackLeft, m_nBackTop);
    if (!pApp->PrintView(pSheet, GetSafeHwnd(), LoadResString(IDS_ALIGN_DOC_TITLE)))
        return;
    if (pApp->DoQuestionBox(LoadResString(IDS_SIDES_TURN_LONG).arg(1)) != IDYES) {
        pApp->DoMessageBox(LoadResString(IDS_SIDES_FRONTS_ONLY).arg(1));
        return;
    }
    pSheet->SetFaces(CAlignmentSheet::EFaces::Back, m_paper, m_nBackLeft, m_nBackTop);
    pApp->PrintView(pSheet, GetSafeHwnd(), LoadResString(IDS_ALIGN_DOC_TITLE));
}
