// The two titles that alternate on a sheet: the odd columns show the current title, the even
// columns the second title. A name chosen from the title list is stored at once; typed names
// are stored by OK.
#pragma once

#include "platform/Dialog.h"

class CZarvokView;

class COddEvenDlg : public CDialog {
public:
    enum { IDD = 109 };
    enum {
        IDC_ODD_TITLE = 180,
        IDC_ODD_SELECT = 181,
        IDC_EVEN_SELECT = 182,
        IDC_EVEN_TITLE = 183,
    };

    explicit COddEvenDlg(QWidget* pParentWnd = nullptr);

    QString m_strOddTitle;
    QString m_strEvenTitle;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSelectOdd();
    void OnSelectEven();

private:
    void SelectTitle(QString& strTitle, const QString& strKey);
};

// Runs the odd/even dialog modally, without a parent window; IDOK or IDCANCEL. The view
// repaints after either.
int RunSpecialDialog(CZarvokView* pView);
