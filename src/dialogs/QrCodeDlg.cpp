/*
 * Edits the QR code of the current title, which OnInitDialog reads into m_title once as the dialog
 * opens. Each change of form, level, text or size runs OnChange, which reads the fields, builds
 * the content, encodes it and shows the result without storing anything. OnOK goes through the
 * same ReadFields, Content and Encode again, adds the check against the card, and writes the
 * profile keys only after all of them pass.
 */
#include "dialogs/QrCodeDlg.h"

#include "dialogs/LengthMode.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/CodeContent.h"
#include "settings/DesignReader.h"
#include "settings/EditHistory.h"
#include "settings/ItemNames.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/QrCode.h"

#include <QWidget>

namespace {

using namespace ProfileKeys;

// The form list's entries: none first, then the forms in ECodeForm order.
constexpr int kFormIds[] = {IDS_QR_FORM_NONE, IDS_QR_FORM_VCARD, IDS_QR_FORM_MECARD,
                            IDS_QR_FORM_TEXT};
// The values stored under the title's QR key, not shown texts. Index 0 stands for no code and a
// form is at its ECodeForm value plus 1, as in kFormIds.
const char* const kFormKeys[] = {"", "vCard", "MECARD", "Text"};
// OnInitDialog selects the list entry by the level's enum value and ReadFields looks the level up
// here by list index, so this order has to be that of ECodeLevel.
constexpr ECodeLevel kLevels[] = {ECodeLevel::L, ECodeLevel::M, ECodeLevel::Q, ECodeLevel::H};
// Below this a printed module is hard to read.
constexpr double kSmallestModuleMm = 0.3;

// Blanks around the number are allowed; an empty field fails. On failure *pn becomes 0, so callers
// go by the result and not by the number.
bool ReadNumber(const QString& str, int* pn) {
    bool bOk = false;
    *pn = str.trimmed().toInt(&bOk);
    return bOk;
}

} // namespace

CQrCodeDlg::CQrCodeDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    for (const int nID : {int(IDC_QR_TEXT), int(IDC_QR_SIZE)})
        BindNotify(nID, EN_CHANGE, &CQrCodeDlg::OnChange);
    // The position changes neither the content nor the module size, so these two fields refresh
    // the millimetre line alone and skip the encoding.
    for (const int nID : {int(IDC_QR_X), int(IDC_QR_Y)})
        BindNotify(nID, EN_CHANGE, &CQrCodeDlg::OnChangePlace);
}

// Shows the position and size in millimetres, with "-" in the place of a field that gives no
// millimetre text.
void CQrCodeDlg::OnChangePlace() {
    auto mm = [&](int nID) {
        const QString str = MillimetreText(m_unit, GetDlgItemText(nID));
        return str.isEmpty() ? QStringLiteral("-") : str;
    };
    SetDlgItemText(
        IDC_QR_MM,
        LoadResString(IDS_LENGTH_QR_MM).arg(mm(IDC_QR_X), mm(IDC_QR_Y), mm(IDC_QR_SIZE)));
}

bool CQrCodeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_unit = CurrentLengthUnit();
    if (m_unit.IsCenti())
        SetDlgItemText(IDC_QR_UNIT, LoadResString(IDS_LENGTH_QR_GROUP));
    CProfileStore& profile = GetAppProfile();
    m_strTitle = profile.GetProfileString(kOption, kCurTitleKey.strName, kCurTitleKey.strDefault);
    m_title = CDesignReader(profile).ReadTitle(m_strTitle);
    const bool bCode = !m_title.codes.empty();
    CCodeDesign code;
    // A title without a code starts from the size key's default and from the defaults of
    // CCodeDesign for the rest.
    if (bCode)
        code = m_title.codes[0];
    else
        code.nSize = kQrSizeKey.DefaultNumber();
    CListBox* pForm = GetListBox(IDC_QR_FORM);
    CListBox* pLevel = GetListBox(IDC_QR_LEVEL);
    if (pForm) {
        for (const int nIDS : kFormIds)
            pForm->AddString(LoadResString(nIDS));
        // "None" takes index 0, so the form with enum value 0 is at index 1.
        pForm->SetCurSel(bCode ? int(code.eForm) + 1 : 0);
    }
    if (pLevel) {
        for (const ECodeLevel eLevel : kLevels)
            pLevel->AddString(CodeLevelName(eLevel));
        pLevel->SetCurSel(int(code.eLevel));
    }
    // Read from the profile and not from code: OnOK keeps the template when the form is set to
    // none, and m_title.codes is then no source for it.
    SetDlgItemText(IDC_QR_TEXT,
                   profile.GetProfileString(m_strTitle, kQrTextKey.strName, kQrTextKey.strDefault));
    SetDlgItemText(IDC_QR_X, m_unit.Show(code.nX));
    SetDlgItemText(IDC_QR_Y, m_unit.Show(code.nY));
    SetDlgItemText(IDC_QR_SIZE, m_unit.Show(code.nSize));
    // A click changes what is encoded as much as a key does.
    for (CListBox* pList : {pForm, pLevel}) {
        // The dialog's widget is the context object, so the connection ends with it and the lambda
        // is not called on a dialog that is gone.
        if (pList)
            QObject::connect(pList, &QListWidget::itemSelectionChanged, GetSafeHwnd(),
                             [this] { OnChange(); });
    }
    OnChange();
    return true;
}

// Form, level and text are filled in before the numbers, so they hold even when the result is
// false; OnChange relies on that to go on showing the content. Reading stops at the first bad
// number, and the numbers after it keep what pCode held.
bool CQrCodeDlg::ReadFields(CCodeDesign* pCode, bool* pbNone, int* pnBadID) {
    const CListBox* pForm = GetListBox(IDC_QR_FORM);
    const CListBox* pLevel = GetListBox(IDC_QR_LEVEL);
    // A list without a selection gives a negative index, which counts as "none" as 0 does.
    const int nForm = pForm ? pForm->GetCurSel() : 0;
    *pbNone = nForm <= 0;
    pCode->eForm = nForm > 0 ? ECodeForm(nForm - 1) : ECodeForm::VCard;
    const int nLevel = pLevel ? pLevel->GetCurSel() : 1;
    // Without a usable selection the level is M.
    pCode->eLevel = nLevel >= 0 && nLevel < 4 ? kLevels[nLevel] : ECodeLevel::M;
    pCode->strText = GetDlgItemText(IDC_QR_TEXT);
    const struct {
        int nID;
        int* pn;
    } numbers[] = {{IDC_QR_X, &pCode->nX}, {IDC_QR_Y, &pCode->nY}, {IDC_QR_SIZE, &pCode->nSize}};
    for (const auto& number : numbers) {
        const QString str = GetDlgItemText(number.nID);
        // In the centi unit the text goes through m_unit; otherwise it must be a plain whole
        // number.
        const bool bRead = m_unit.IsCenti() ? m_unit.Read(str, number.pn) == CLengthUnit::ERead::Ok
                                            : ReadNumber(str, number.pn);
        if (!bRead) {
            *pnBadID = number.nID;
            return false;
        }
    }
    return true;
}

// Builds the text to encode, giving CCodeContent::Build a lookup of the title's items by name. An
// item the title lacks gives a null string.
QString CQrCodeDlg::Content(const CCodeDesign& code) const {
    // The title's own texts, the serial item's number its first one.
    return CCodeContent::Build(code, [this](const QString& strItem) {
        const CItemDesign* pItem = m_title.FindItem(strItem);
        if (!pItem)
            return QString();
        QString strText = pItem->strText;
        if (strItem == SerialItemName()) {
            // Only the first "%i" is replaced: "No. %i" with nInitial 7 becomes "No. 7".
            const int nAt = strText.indexOf(QStringLiteral("%i"));
            if (nAt >= 0)
                strText.replace(nAt, 2, QString::number(m_title.serial.nInitial));
        }
        return strText;
    });
}

void CQrCodeDlg::OnChange() {
    CCodeDesign code;
    bool bNone = false;
    int nBadID = 0;
    const bool bNumbers = ReadFields(&code, &bNone, &nBadID);
    // The template matters to the text form alone, so the field is disabled for the others.
    if (QWidget* pText = GetDlgItem(IDC_QR_TEXT))
        pText->setEnabled(!bNone && code.eForm == ECodeForm::Text);
    QString strModule;
    QString strWarning;
    QString strContent;
    if (!bNone) {
        strContent = Content(code);
        CModuleGrid grid;
        // Runs even when a number does not read, so that the too-long warning still shows; only
        // the module size needs a readable size above 0.
        const EQrResult eResult = CQrCode::Encode(strContent, code.eLevel, &grid);
        if (eResult == EQrResult::Ok && bNumbers && code.nSize > 0) {
            const double dMm = CQrCode::ModuleMillimetres(code.nSize, grid.nModules);
            strModule = LoadResString(IDS_QR_MODULE_SIZE)
                            .arg(QString::number(dMm, 'f', 2), QString::number(grid.nModules),
                                 QString::number(grid.nModules));
            if (dMm < kSmallestModuleMm)
                strWarning = LoadResString(IDS_QR_MODULE_SMALL);
        } else if (eResult == EQrResult::TooLong) {
            // The last figure is the room in characters of three UTF-8 bytes, as kana and most
            // kanji are: 300 bytes make 100 of them.
            const int nMax = CQrCode::MaxBytes(code.eLevel);
            strWarning =
                LoadResString(IDS_QR_TOO_LONG)
                    .arg(QString::number(strContent.toUtf8().size()), CodeLevelName(code.eLevel),
                         QString::number(nMax), QString::number(nMax / 3));
        }
    }
    // One line: the breaks of a vCard show as the marks a reader knows them by.
    SetDlgItemText(IDC_QR_CONTENT,
                   QString(strContent).replace(QStringLiteral("\r\n"), QStringLiteral(" ↵ ")));
    SetDlgItemText(IDC_QR_MODULE, strModule);
    SetDlgItemText(IDC_QR_WARNING, strWarning);
    // The size is part of the millimetre line too, so that line is refreshed here as well.
    OnChangePlace();
}

void CQrCodeDlg::OnOK() {
    CCodeDesign code;
    bool bNone = false;
    int nBadID = 0;
    // Shows the message and moves the focus to the field at fault. Each caller returns without
    // EndDialog, which keeps the dialog open.
    auto refuse = [this](const QString& strText, int nFocusID) {
        CMessageBox::Show(GetSafeHwnd(), strText, CMessageBox::NoBeep);
        if (QWidget* pItem = GetDlgItem(nFocusID))
            pItem->setFocus();
    };
    // With the form "none" an unreadable number is let through, because no number is stored in
    // that case.
    if (!ReadFields(&code, &bNone, &nBadID) && !bNone) {
        refuse(LoadResString(IDS_QR_INVALID_VALUE), nBadID);
        return;
    }
    CProfileStore& profile = GetAppProfile();
    if (bNone) {
        // The other keys stay, for when the code is wanted again.
        profile.WriteProfileString(m_strTitle, kQrKey.strName, QString());
        EndDialog(IDOK);
        return;
    }
    // The whole square on the card, quiet zone included.
    if (code.nSize <= 0 || code.nX < 0 || code.nY < 0 ||
        std::int64_t(code.nX) + code.nSize > m_title.nWidth ||
        std::int64_t(code.nY) + code.nSize > m_title.nHeight) {
        // A code may touch the card's edge: on a card 910 wide, x 800 with size 110 fits and size
        // 111 does not. The sums are 64-bit, as a typed position near the largest int would
        // overflow when the size is added.
        refuse(LoadResString(m_unit.IsCenti() ? IDS_LENGTH_QR_NOT_ON_CARD : IDS_QR_NOT_ON_CARD)
                   .arg(m_unit.Show(m_title.nWidth), m_unit.Show(m_title.nHeight)),
               IDC_QR_SIZE);
        return;
    }
    const QString strContent = Content(code);
    CModuleGrid grid;
    // Encoded before the first write, so content that cannot become a code leaves the stored keys
    // untouched.
    switch (CQrCode::Encode(strContent, code.eLevel, &grid)) {
    case EQrResult::Ok:
        break;
    case EQrResult::Empty:
        refuse(LoadResString(IDS_QR_EMPTY), IDC_QR_TEXT);
        return;
    case EQrResult::TooLong: {
        const int nMax = CQrCode::MaxBytes(code.eLevel);
        // The focus goes to what can cure it: the template of a text code, or else the level,
        // since a lower level leaves room for more bytes.
        refuse(LoadResString(IDS_QR_TOO_LONG)
                   .arg(QString::number(strContent.toUtf8().size()), CodeLevelName(code.eLevel),
                        QString::number(nMax), QString::number(nMax / 3)),
               code.eForm == ECodeForm::Text ? IDC_QR_TEXT : IDC_QR_LEVEL);
        return;
    }
    case EQrResult::Failed:
        refuse(LoadResString(IDS_QR_FAILED), IDC_QR_FORM);
        return;
    }
    profile.WriteProfileString(m_strTitle, kQrKey.strName,
                               QString::fromLatin1(kFormKeys[int(code.eForm) + 1]));
    // Other forms leave the stored template alone, so it is there again when the text form is
    // chosen.
    if (code.eForm == ECodeForm::Text)
        profile.WriteProfileString(m_strTitle, kQrTextKey.strName, code.strText);
    profile.WriteProfileString(m_strTitle, kQrXKey.strName, QString::number(code.nX));
    profile.WriteProfileString(m_strTitle, kQrYKey.strName, QString::number(code.nY));
    profile.WriteProfileString(m_strTitle, kQrSizeKey.strName, QString::number(code.nSize));
    profile.WriteProfileString(m_strTitle, kQrLevelKey.strName, CodeLevelName(code.eLevel));
    EndDialog(IDOK);
}

int RunQrCodeDialog(CZarvokView*) {
    // Made before the dialog and alive until the return, so the writes of OnOK fall within its
    // lifetime.
    CEditStep step(LoadResString(IDS_STEP_QR));
    CQrCodeDlg dlg(nullptr);
    return dlg.DoModal();
}
