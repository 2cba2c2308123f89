// The current title's pictures (画像指定): up to three, each a file copied into the profile's
// picture folder, with its box on the card in hundredths of an inch (mm beside), its aspect
// ratio kept unless unticked, and under or over the texts. OK checks every box against the card
// and writes nothing until all fit and every new file is in the folder.
#pragma once

#include "platform/Dialog.h"
#include "settings/CardDesign.h"
#include "settings/LengthUnit.h"

#include <QByteArray>
#include <QSizeF>
#include <array>
#include <functional>
#include <optional>

class CZarvokView;

class CPictureDlg : public CDialog {
public:
    enum { IDD = 123 };
    // Picture n's controls are at IDC_PICTURE_FIRST + 20 (n - 1) + these.
    enum {
        IDC_PICTURE_FIRST = 300,
        IDC_PICTURE_STEP = 20,
        IDC_NAME = 0,
        IDC_CHOOSE = 1,
        IDC_CLEAR = 2,
        IDC_X = 3,
        IDC_X_MM = 4,
        IDC_Y = 5,
        IDC_Y_MM = 6,
        IDC_WIDTH = 7,
        IDC_WIDTH_MM = 8,
        IDC_HEIGHT = 9,
        IDC_HEIGHT_MM = 10,
        IDC_KEEP_RATIO = 11,
        IDC_OVER = 12,
    };
    // The unit of the positions and sizes, below the three.
    enum { IDC_PICTURE_UNIT_NOTE = 32853 };
    static int ControlId(int nPicture, int nControl) {
        return IDC_PICTURE_FIRST + IDC_PICTURE_STEP * (nPicture - 1) + nControl;
    }

    explicit CPictureDlg(CZarvokView* pView);

    // Tests answer the file choice through this hook instead of the file dialog.
    using FileHook = std::function<std::optional<QString>()>;
    static void SetFileHook(FileHook fn);
    // A picture taken from the clipboard, put into the first free slot as the dialog opens and
    // checked as a chosen file is; nothing is written before OK.
    void SetPastedPicture(const QByteArray& bytes) { m_bytesPasted = bytes; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    struct CSlot {
        // The name in the folder, or empty; a new file's bytes wait in bytesNew until OK.
        QString strSource;
        QString strShown;
        QByteArray bytesNew;
        QString strTypeNew;
        QSizeF sizeNatural;
        bool bHad = false;
    };

    void OnChoose(int nPicture);
    void OnClear(int nPicture);
    void OnEdit(int nPicture, int nControl);
    void ShowSlot(int nPicture);
    void ShowMillimetres(int nPicture);
    // The file at strPath as a new picture for the slot; false, with the message shown, when
    // it cannot be taken.
    bool TakeFile(int nPicture, const QString& strPath);
    // The same for a file's bytes, strFile naming it in the slot and in messages.
    bool TakeBytes(int nPicture, const QByteArray& bytes, const QString& strFile);
    // Puts the pasted picture into the first free slot; false, with a message, when it
    // cannot be taken.
    bool TakePasted();
    void Fail(const QString& strMessage);
    // A field's length as stored, or nothing when it does not read; and the other way.
    std::optional<int> ReadLength(int nID) const;
    void ShowLength(int nID, int nStored);

    CZarvokView* m_pView;
    QString m_strTitle;
    int m_nCardWidth = 358;
    int m_nCardHeight = 216;
    std::array<CSlot, 3> m_slots;
    bool m_bSetting = false;
    QByteArray m_bytesPasted;
    CLengthUnit m_unit;
};

// Opens the current title's picture dialog with bytes, the clipboard's picture, in it; IDOK or
// IDCANCEL (also when the picture cannot be taken).
int RunPicturePaste(CZarvokView* pView, const QByteArray& bytes);
