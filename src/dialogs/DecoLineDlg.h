// One of the current title's three decoration lines: start and end point, width and colour,
// read from the profile on opening and written back on OK, on 画面更新 and, for the colour, as
// soon as it is chosen.
#pragma once

#include "platform/Dialog.h"
#include "settings/LengthUnit.h"

class CZarvokView;

class CDecoLineDlg : public CDialog {
public:
    enum { IDD = 107 };
    enum {
        IDC_LINE_WIDTH = 135,
        IDC_LINE_START_X = 157,
        IDC_LINE_START_Y = 158,
        IDC_LINE_END_X = 159,
        IDC_LINE_END_Y = 160,
        IDC_LINE_COLOR = 162,
        IDC_LINE_UPDATE_VIEW = 188,
        IDC_LINE_STRAIGHT = 202,
        // The unit of the width, and the values in millimetres.
        IDC_LINE_UNIT_NOTE = 32851,
        IDC_LINE_MM_NOTE = 32852,
    };

    explicit CDecoLineDlg(CZarvokView* pView);

    // As typed: hundredths of an inch, or of a centimetre in ｾﾝﾁﾓｰﾄﾞ.
    QString m_strStartX;
    QString m_strStartY;
    QString m_strEndX;
    QString m_strEndY;
    QString m_strWidth;
    short m_bStraight = 1;
    short m_nLine = 0; // 1..3, set before the dialog runs
    QString m_strTitle;
    // The title whose line it edits, set before the dialog runs; empty: the current title.
    QString m_strForTitle;
    CZarvokView* m_pView;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnChangeField();
    void OnColor();
    void OnUpdateView();
    void OnStraight();

private:
    // ｾﾝﾁﾓｰﾄﾞ: every value read and on the card, or false with the message shown.
    bool CheckValues();
    void WriteLineValues();
    QString LineTitle() const;
    void ShowMillimetres();

    CLengthUnit m_unit;
};

// Line nLine (1 to 3) of title strTitle in the dialog, modally; IDOK or IDCANCEL.
int RunDecoLineDialog(CZarvokView* pView, const QString& strTitle, int nLine);
