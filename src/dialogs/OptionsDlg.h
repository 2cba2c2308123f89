// The sheet layout: cards across and down, page limit, card size, gaps, offsets, cut lines,
// text over decoration lines, the guide colour and the setting name (the current title). Read
// from the profile on opening, written back on OK; the guide colour is stored as soon as chosen.
#pragma once

#include "dialogs/SheetValues.h"
#include "platform/Dialog.h"
#include "settings/LengthUnit.h"

class CZarvokView;

class COptionsDlg : public CDialog {
public:
    enum { IDD = 106 };
    enum {
        IDC_OPT_SETTING = 115,
        IDC_OPT_COLUMNS = 122,
        IDC_OPT_LINES = 123,
        IDC_OPT_MAX_PAGE = 124,
        IDC_OPT_GAP = 125,
        IDC_OPT_TOP = 126,
        IDC_OPT_LEFT = 127,
        IDC_OPT_GAP_UNIT = 128,
        IDC_OPT_OFFSET_UNIT = 129,
        IDC_OPT_STANDARD_SIZE = 130,
        IDC_OPT_INCH_MODE = 131,
        IDC_OPT_CENTI_MODE = 132,
        IDC_OPT_HEIGHT = 133,
        IDC_OPT_UNIT_NOTE = 134,
        IDC_OPT_WIDTH = 135,
        IDC_OPT_SELECT_SETTING = 137,
        IDC_OPT_NO_CUT_LINE = 138,
        IDC_OPT_GAP_LR = 152,
        IDC_OPT_CROP_MARKS = 153,
        IDC_OPT_GUIDE_COLOR = 184,
        IDC_OPT_TRANSPARENT = 187,
        IDC_OPT_SHEET_PRESETS = 190,
        IDC_OPT_ALIGNMENT = 191,
        // The lengths in millimetres.
        IDC_OPT_MM_NOTE = 32850,
        IDC_OPT_BACK_TITLE = 32800,
    };

    explicit COptionsDlg(QWidget* pParentWnd = nullptr);

    // Texts hold exactly what was typed; the profile receives them unchanged. In ｾﾝﾁﾓｰﾄﾞ the
    // lengths are typed in hundredths of a centimetre and stored as hundredths of an inch.
    QString m_strLines;
    QString m_strColumns;
    QString m_strMaxPage;
    QString m_strGap;
    QString m_strLeft;
    QString m_strTop;
    int m_bCentiMode = 0;
    QString m_strHeight;
    int m_nUnitMode = 1;
    QString m_strWidth;
    QString m_strSetting;
    int m_bNoCutLine = 0;
    QString m_strGapLR;
    int m_bCropMarks = 0;
    int m_bTransparent = 0;
    // The title's "BackTitle" as stored, and after OK as chosen; empty: no back.
    QString m_strBackTitle;
    // "Option"/"BackLeft" and "BackTop", as the alignment's two-sided mode corrects them;
    // written on OK only once that changed them.
    int m_nBackLeft = 0;
    int m_nBackTop = 0;
    bool m_bBackOffsetsChanged = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnChangeColumns();
    void OnChangeLines();
    void OnChangeMaxPage();
    void OnChangeWidth();
    void OnChangeHeight();
    void OnInchMode();
    void OnCentiMode();
    // The gaps and offsets: checked in ｾﾝﾁﾓｰﾄﾞ only.
    void OnChangeGap();
    void OnChangeGapLR();
    void OnChangeTop();
    void OnChangeLeft();
    void OnStandardSize();
    void OnSelectSetting();
    void OnGuideColor();
    void OnSheetPresets();
    void OnAlignment();

private:
    // The layout fields, and back (after UpdateData(true), before UpdateData(false)).
    CSheetValues GetSheetValues() const;
    void SetSheetValues(const CSheetValues& values);
    void CheckNotNegative(QString& strField, const QString& strReset);
    void SetUnitLabels(int nUnitMode);
    // ｾﾝﾁﾓｰﾄﾞ: the fields' lengths into the other unit, the checks and the millimetres.
    void SwitchUnit(bool bCenti);
    void CheckLength(QString& strField, int nResetStored);
    bool CheckLengthsOnOK();
    void ShowMillimetres();

    CLengthUnit m_unit;
    bool m_bOpenedCenti = false;
    // The back list: なし, then every known title but the one being set, and a stored back
    // that is none of them, so that the dialog shows what the profile holds.
    void FillBackTitles();
    // The back chosen in the list; empty for なし.
    QString ChosenBackTitle() const;
    // The message ID of what keeps the chosen back from being the title's, or 0.
    int BackTitleProblem(const QString& strBack) const;
};

// Runs the options dialog modally, without a parent window; IDOK or IDCANCEL. What the view
// re-reads afterwards is the view's part.
int RunOptionsDialog(CZarvokView* pView);
