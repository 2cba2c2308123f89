// Card stock layouts to choose from (res/data/sheets/presets.json): the dialog shows what each
// sets in hundredths of an inch and how it rounds, and hands the values to the options dialog.
// Nothing is written to the profile here.
#pragma once

#include "dialogs/SheetValues.h"
#include "platform/Dialog.h"
#include "view/SheetLayout.h"

#include <QMarginsF>
#include <QString>
#include <vector>

// A decimal number as the user types it: optional blanks, an optional sign, digits with at most
// one point, in half-width or full-width characters. False for anything else (empty text,
// letters, exponents).
bool ParseDecimal(const QString& str, double* pd);

// One card stock layout, lengths in its own unit (millimetres or inches); the margins are
// measured from the paper's edges to the first card.
struct CSheetPreset {
    QString strName;
    bool bInch = false;
    double dPaperWidth = 0;
    double dPaperHeight = 0;
    int nColumns = 0;
    int nLines = 0;
    double dCardWidth = 0;
    double dCardHeight = 0;
    double dGap = 0;   // between rows
    double dGapLR = 0; // between columns
    double dLeft = 0;
    double dTop = 0;
    bool bMarginsEditable = false;

    // A length of the preset's unit in hundredths of an inch, to the nearest unit.
    int ToUnits(double dLength) const;
    // Millimetres in the preset's unit.
    double FromMillimetres(double dMM) const { return bInch ? dMM / 25.4 : dMM; }
};

// The layouts of res/data/sheets/presets.json in file order; entries that are not complete are
// left out.
std::vector<CSheetPreset> LoadSheetPresets();

// What a preset sets, in hundredths of an inch. Left and top are the sheet's offsets: the first
// card's left edge lies nLeft + 5 from the printable area's left edge, its top edge nTop - 5
// below the printable area's top. dLeft and dTop: the margins in the preset's unit; marginsMM:
// the printer's unprintable margins in mm, which the offsets do not count.
CCardLayout PresetUnits(const CSheetPreset& preset, double dLeft, double dTop,
                        const QMarginsF& marginsMM);

class CSheetPresetDlg : public CDialog {
public:
    enum { IDD = 120 };
    enum {
        IDC_PRESET_LIST = 200,
        IDC_PRESET_PRINTER_MARGINS = 201,
        IDC_PRESET_LEFT = 202,
        IDC_PRESET_TOP = 203,
        IDC_PRESET_LEFT_UNIT = 204,
        IDC_PRESET_TOP_UNIT = 205,
        IDC_PRESET_WIDTH = 210,
        IDC_PRESET_HEIGHT = 211,
        IDC_PRESET_GAP = 212,
        IDC_PRESET_GAP_LR = 213,
        IDC_PRESET_COLUMNS = 214,
        IDC_PRESET_LINES = 215,
        IDC_PRESET_LEFT_VALUE = 216,
        IDC_PRESET_TOP_VALUE = 217,
    };

    explicit CSheetPresetDlg(QWidget* pParentWnd = nullptr);

    // In: the options dialog's values; out, after OK: the chosen layout's, as decimal text.
    CSheetValues m_values;
    // The printer's unprintable margins in mm; the first card is placed from the paper's edge.
    QMarginsF m_marginsMM;
    // The printer's paper in mm; a layout for another paper is taken with a warning. Empty: not
    // known.
    QSizeF m_paperMM;
    // The margin fields, in the chosen layout's unit.
    QString m_strLeftMargin;
    QString m_strTopMargin;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSelChangeList();
    void OnChangeMargin();

private:
    const CSheetPreset* SelectedPreset() const;
    void UpdateValueLabels();
    // 0 when the margins are acceptable, else the message; *pnIDC: the field to fix.
    int CheckMargins(const CSheetPreset& preset, double* pdLeft, double* pdTop, int* pnIDC) const;

    std::vector<CSheetPreset> m_presets;
};
