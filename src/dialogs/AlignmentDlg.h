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

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnPrintSheet();
    void OnChangeShift();

private:
    COffsets CurrentOffsets() const;
    void UpdateValueLabels();
    // 0 when the shifts can be applied, else the message; *pnIDC: the field to fix.
    int CheckShifts(COffsets* pOffsets, int* pnIDC) const;
    // The last column or row of cards at offsets that passes the printable area's right or
    // lower edge, and by how many mm; empty when they fit.
    QString OffAreaText(const COffsets& offsets, int* pnIDC) const;
};
