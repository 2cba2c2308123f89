// The current title's QR code: its form, the template of a text code, its error-correction
// level, its place and size on the card. The text it will encode and the module's size show as
// they are typed; OK stores the title's QR keys, or refuses and keeps the dialog open.
#pragma once

#include "platform/Dialog.h"
#include "settings/CardDesign.h"
#include "settings/LengthUnit.h"

class CZarvokView;

class CQrCodeDlg : public CDialog {
public:
    enum { IDD = 140 };
    enum {
        IDC_QR_FORM = 141,
        IDC_QR_TEXT = 142,
        IDC_QR_X = 143,
        IDC_QR_Y = 144,
        IDC_QR_SIZE = 145,
        IDC_QR_LEVEL = 146,
        IDC_QR_CONTENT = 148,
        IDC_QR_MODULE = 149,
        IDC_QR_WARNING = 150,
        // The place's unit, and the place in millimetres.
        IDC_QR_UNIT = 32854,
        IDC_QR_MM = 32855,
    };

    explicit CQrCodeDlg(QWidget* pParentWnd = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnChange();
    void OnChangePlace();

private:
    // The code as the dialog's fields give it; false (and the field's ID) for a number that
    // does not read. *pbNone: the form "none".
    bool ReadFields(CCodeDesign* pCode, bool* pbNone, int* pnBadID);
    QString Content(const CCodeDesign& code) const;

    QString m_strTitle;
    CTitleDesign m_title;
    CLengthUnit m_unit;
};

// Runs the dialog modally for the current title; IDOK or IDCANCEL.
int RunQrCodeDialog(CZarvokView* pView);
