// The list of known titles: the user types or picks a name, adds it to the list or removes
// entries; OK stores the list and ends with the name.
#pragma once

#include "platform/Dialog.h"

class CTitleListDlg : public CDialog {
public:
    enum { IDD = 105 };
    enum {
        IDC_TITLE_NAME = 115,
        IDC_TITLE_LIST = 118,
        IDC_TITLE_ADD = 119,
        IDC_TITLE_DELETE = 120
    };

    explicit CTitleListDlg(QWidget* pParentWnd = nullptr);

    // The name shown on opening (when empty, the "CurTitle" value of m_strSection) and, after
    // OK, the name chosen.
    QString m_strTitle;
    // Where OK stores the list; empty means "CurSetting" / "Titles". With the section "Option"
    // the list is headed by "Option" instead of "Default".
    QString m_strSection;
    QString m_strKey;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnAdd();
    void OnDelete();
    void OnDblclkList();
    // Copies the titles of another profile, with their pictures, into this one; a title of the
    // same name is replaced only when the user says so.
    void OnImport();

private:
    CListBox* List() const;
    void Complain(int nIDS);
};

// The string ID of what keeps strName from being a title name, or 0: a title name is stored as a
// profile section, as the value "Option" / "CurTitle" and in the stored title list, and must
// read back from each as typed. An empty name is left to the caller.
int TitleNameProblem(const QString& strName);
// Shows TitleNameProblem's message over pOwner after the default beep; false when there is none.
bool RefuseTitleName(QWidget* pOwner, const QString& strName);
