// The printing position corrected from the alignment sheet: the user prints the sheet on the
// card stock, reads at a card corner how far the printed corner lies from the perforation and
// types it; OK moves the offsets back by as much. Nothing is written to the profile here.
#pragma once

#include "dialogs/SheetValues.h"

#include "platform/Dialog.h"
#include "view/AlignmentSheet.h"
#include <QSizeF>

// The layout held by the options dialog's texts, read as the sheet reads them.
CCardLayout CardLayoutFromValues(const CSheetValues& values);

// The offsets after the printing was found dRightMM right of and dDownMM below where it
// belongs: Left - round(right), Top - round(down), in hundredths of an inch.
struct COffsets {
    int nLeft = 0;
    int nTop = 0;
    bool operator==(const COffsets&) const = default;
};
COffsets CorrectOffsets(const COffsets& offsets, double dRightMM, double dDownMM);

class CAlignmentDlg : public CDialog {
public:
    enum { IDD = 121 };
    enum {
        IDC_ALIGN_NOTE = 220,
        IDC_ALIGN_PRINT = 221,
        IDC_ALIGN_RIGHT = 222,
        IDC_ALIGN_DOWN = 223,
        IDC_ALIGN_LEFT_VALUE = 224,
        IDC_ALIGN_TOP_VALUE = 225,
        IDC_ALIGN_TWO_SIDED = 32803,
        IDC_ALIGN_BACK_RIGHT = 32804,
        IDC_ALIGN_BACK_DOWN = 32805,
        IDC_ALIGN_BACK_RIGHT_VALUE = 32806,
        IDC_ALIGN_BACK_DOWN_VALUE = 32807,
        IDC_ALIGN_BACK_NOTE = 32808,
    };
    // A larger shift is a misreading rather than a printer's offset.
    static constexpr double kMaxShiftMM = 50;

    explicit CAlignmentDlg(QWidget* pParentWnd = nullptr);

    // In: the options dialog's values; out, after OK: the same with the corrected top and left.
    CSheetValues m_values;
    // The shifts as typed, in mm.
    QString m_strRight = QStringLiteral("0");
    QString m_strDown = QStringLiteral("0");
    // The printer's printable area in inches; corrected cards past its right or lower edge are
    // refused. Empty: not known.
    QSizeF m_sizeArea;

    // Two-sided mode: the sheet prints its back as well, and the back's shifts, read on the
    // back against the front's corners that show through, correct the back pages' offset.
    int m_bTwoSided = 0;
    QString m_strBackRight = QStringLiteral("0");
    QString m_strBackDown = QStringLiteral("0");
    // In: "Option"/"BackLeft" and "BackTop"; out, after OK in two-sided mode: corrected.
    int m_nBackLeft = 0;
    int m_nBackTop = 0;
    // The printer's paper, for where the back's marks go.
    CPaperGeometry m_paper;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnPrintSheet();
    void OnChangeShift();
    void OnTwoSided();

private:
    COffsets CurrentOffsets() const;
    void UpdateValueLabels();
    void EnableBackFields();
    // The fronts, then the backs after the question, on a printer that prints one side.
    void PrintSheetByHand(CAlignmentSheet* pSheet);
    // 0 when the shifts can be applied, else the message; *pnIDC: the field to fix. *pBack:
    // the back's offsets, corrected in two-sided mode.
    int CheckShifts(COffsets* pOffsets, COffsets* pBack, int* pnIDC) const;
    // The last column or row of cards at offsets that passes the printable area's right or
    // lower edge, and by how many mm; empty when they fit.
    QString OffAreaText(const COffsets& offsets, int* pnIDC) const;
};
