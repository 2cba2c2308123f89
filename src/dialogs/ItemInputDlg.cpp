#include "dialogs/ItemInputDlg.h"

#include "dialogs/DecoLineDlg.h"
#include "dialogs/LengthMode.h"
#include "dialogs/PictureDlg.h"
#include "dialogs/TitleListDlg.h"
#include "platform/FontDialog.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/Cp932.h"
#include "settings/DesignReader.h"
#include "settings/EditHistory.h"
#include "settings/FontProfile.h"
#include "settings/ItemNames.h"
#include "settings/LeadingInt.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

namespace {

// res/data/strings/iteminput.json

// Fixed bounds, whatever the card's size and the unit mode.
constexpr int kMaxX = 358;
constexpr int kMaxY = 220;

using ProfileKeys::kCurTitle;
using ProfileKeys::kOption;
const QString kFirstItem = QStringLiteral("氏名1");

} // namespace

CItemInputDlg::CItemInputDlg(CZarvokView* pView)
    : CDialog(IDD, pView), m_strTitle(QStringLiteral("Default")), m_strX(QStringLiteral("0")),
      m_strY(QStringLiteral("0")), m_pView(pView) {
    m_logFont.lfFaceName = QStringLiteral("FixedSys");
    BindNotify(IDC_ITEM_LIST, LBN_DBLCLK, &CItemInputDlg::OnDblclkItemList);
    BindNotify(IDC_ITEM_LIST, LBN_SELCHANGE, &CItemInputDlg::OnSelchangeItemList);
    BindNotify(IDC_ITEM_CONTENT, EN_CHANGE, &CItemInputDlg::OnChangeContent);
    BindNotify(IDC_ITEM_X, EN_CHANGE, &CItemInputDlg::OnChangeX);
    BindNotify(IDC_ITEM_Y, EN_CHANGE, &CItemInputDlg::OnChangeY);
    BindNotify(IDC_ITEM_UPDATE_VIEW, BN_CLICKED, &CItemInputDlg::OnUpdateView);
    BindNotify(IDC_ITEM_TITLE_SELECT, BN_CLICKED, &CItemInputDlg::OnTitleSelect);
    BindNotify(IDC_ITEM_FONT, BN_CLICKED, &CItemInputDlg::OnFont);
    BindNotify(IDC_ITEM_LINE1, BN_CLICKED, &CItemInputDlg::OnDecoLine1);
    BindNotify(IDC_ITEM_LINE2, BN_CLICKED, &CItemInputDlg::OnDecoLine2);
    BindNotify(IDC_ITEM_LINE3, BN_CLICKED, &CItemInputDlg::OnDecoLine3);
    BindNotify(IDC_ITEM_CENTER, BN_CLICKED, &CItemInputDlg::OnCenter);
    BindNotify(IDC_ITEM_RIGHT, BN_CLICKED, &CItemInputDlg::OnRight);
    BindNotify(IDC_ITEM_PICTURE, BN_CLICKED, &CItemInputDlg::OnPicture);
}

void CItemInputDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ITEM_CONTENT, m_strContent);
    DDX_Text(pDX, IDC_ITEM_NAME, m_strItemName);
    DDX_Text(pDX, IDC_ITEM_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_ITEM_X, m_strX);
    DDX_Text(pDX, IDC_ITEM_Y, m_strY);
    DDX_Text(pDX, IDC_ITEM_SERIAL_INITIAL, m_strSerialInitial);
    DDX_Text(pDX, IDC_ITEM_SERIAL_MAX, m_strSerialMax);
}

bool CItemInputDlg::OnInitDialog() {
    // A saved field holds no more than the next profile read gives back, so it shows that.
    for (int nID :
         {IDC_ITEM_CONTENT, IDC_ITEM_X, IDC_ITEM_Y, IDC_ITEM_SERIAL_INITIAL, IDC_ITEM_SERIAL_MAX})
        LimitText(nID, kMaxFieldBytes, Cp932::ByteLength);
    CDialog::OnInitDialog();
    MoveToTopRight();
    m_unit = CurrentLengthUnit();
    if (m_unit.IsCenti())
        SetDlgItemText(IDC_ITEM_POSITION_NOTE, LoadResString(IDS_LENGTH_ITEM_NOTE));
    m_strTitle = CurrentTitle();
    CListBox* pList = GetListBox(IDC_ITEM_LIST);
    // The list box shows them sorted.
    for (const QString& strName : ItemNames())
        pList->AddString(strName);
    m_strItemName = kFirstItem;
    LoadItem();
    EnableSerialFields();
    UpdateData(false);
    if (m_pView) {
        // The window is the context: the connections end with it.
        QObject::connect(m_pView, &CZarvokView::ItemChosen, GetSafeHwnd(),
                         [this](const QString& strTitle, const QString& strItem) {
                             GoToItem(strTitle, strItem);
                         });
        QObject::connect(m_pView, &CZarvokView::ItemMoved, GetSafeHwnd(),
                         [this](const QString& strTitle, const QString& strItem) {
                             FollowItem(strTitle, strItem);
                         });
    }
    m_nHistoryListener = GetEditHistory().AddListener([this] { OnHistoryApplied(); });
    return true;
}

void CItemInputDlg::GoToItem(const QString& strTitle, const QString& strItem) {
    if (strTitle == m_strTitle)
        SaveItem();
    m_strTitle = strTitle;
    m_strItemName = strItem;
    CListBox* pList = GetListBox(IDC_ITEM_LIST);
    if (pList)
        pList->SetCurSel(pList->FindStringExact(-1, strItem));
    LoadItem();
    EnableSerialFields();
    if (QWidget* pWindow = GetSafeHwnd()) {
        pWindow->raise();
        pWindow->activateWindow();
    }
}

void CItemInputDlg::FollowItem(const QString& strTitle, const QString& strItem) {
    if (strTitle != m_strTitle || strItem != m_strItemName)
        return;
    CProfileStore& profile = GetAppProfile();
    // Each field's change reads every field back, so both values are taken first.
    // Shown in the dialog's unit, as LoadItem shows them.
    const QString strX = m_unit.ShownText(profile.GetProfileString(
        m_strTitle, ProfileKeys::kItemXKey.ForItem(strItem), ProfileKeys::kItemXKey.strDefault));
    const QString strY = m_unit.ShownText(profile.GetProfileString(
        m_strTitle, ProfileKeys::kItemYKey.ForItem(strItem), ProfileKeys::kItemYKey.strDefault));
    m_bFollowing = true;
    SetDlgItemText(IDC_ITEM_X, strX);
    SetDlgItemText(IDC_ITEM_Y, strY);
    m_strX = strX;
    m_strY = strY;
    m_bFollowing = false;
}

void CItemInputDlg::OnHistoryApplied() {
    // アンドゥ or やり直し wrote the profile: the fields show what it holds now, of the title the
    // step may have chosen again.
    // Shown through UpdateData, which tells no change: nothing is saved back.
    m_strTitle = CurrentTitle();
    LoadItem();
    EnableSerialFields();
}

void CItemInputDlg::LoadItem() {
    using namespace ProfileKeys;
    CProfileStore& profile = GetAppProfile();
    auto text = [&](const CKey& key, const QString& strName) {
        return profile.GetProfileString(m_strTitle, strName, key.strDefault);
    };
    m_strContent = text(kItemTextKey, kItemTextKey.ForItem(m_strItemName));
    m_strX = text(kItemXKey, kItemXKey.ForItem(m_strItemName));
    m_strY = text(kItemYKey, kItemYKey.ForItem(m_strItemName));
    // Where the card draws it, for a refused text to go back to.
    m_nGoodX = LeadingDecimalInt(m_strX);
    m_nGoodY = LeadingDecimalInt(m_strY);
    m_strX = m_unit.ShownText(m_strX);
    m_strY = m_unit.ShownText(m_strY);
    if (m_strItemName == SerialItemName()) {
        m_strSerialInitial = text(kSerialInitialKey, kSerialInitialKey.strName);
        m_strSerialMax = text(kSerialMaxKey, kSerialMaxKey.strName);
    }
    UpdateData(false);
    ShowMillimetres();
}

void CItemInputDlg::SaveItem() {
    UpdateData(true);
    // The item's values in one replace of the file: as durable as one write each, a third of
    // the work.
    std::vector<std::pair<QString, QString>> entries = {
        {ProfileKeys::kItemTextKey.ForItem(m_strItemName), m_strContent},
    };
    // In ｾﾝﾁﾓｰﾄﾞ a position is stored converted, and one that is not taken keeps the stored one.
    const struct {
        const ProfileKeys::CKey& key;
        const QString& strValue;
        bool bAcross;
    } positions[] = {{ProfileKeys::kItemXKey, m_strX, true},
                     {ProfileKeys::kItemYKey, m_strY, false}};
    for (const auto& position : positions) {
        int nStored = 0;
        if (!m_unit.IsCenti())
            entries.emplace_back(position.key.ForItem(m_strItemName), position.strValue);
        else if (StoredPosition(position.strValue, position.bAcross, &nStored))
            entries.emplace_back(position.key.ForItem(m_strItemName), QString::number(nStored));
    }
    if (m_strItemName == SerialItemName()) {
        entries.emplace_back(ProfileKeys::kSerialInitialKey.strName, m_strSerialInitial);
        entries.emplace_back(ProfileKeys::kSerialMaxKey.strName, m_strSerialMax);
    }
    GetAppProfile().WriteProfileStrings(m_strTitle, entries);
}

void CItemInputDlg::EnableSerialFields() {
    const bool bSerial = m_strItemName == SerialItemName();
    for (int nID : {IDC_ITEM_SERIAL_INITIAL, IDC_ITEM_SERIAL_MAX}) {
        if (QWidget* pCtrl = GetDlgItem(nID))
            pCtrl->setEnabled(bSerial);
    }
}

void CItemInputDlg::OnDblclkItemList() {
    CListBox* pList = GetListBox(IDC_ITEM_LIST);
    const int nSel = pList->GetCurSel();
    if (nSel == LB_ERR)
        return;
    UpdateData(true);
    SaveItem();
    m_strItemName = pList->GetText(nSel);
    LoadItem();
    EnableSerialFields();
}

void CItemInputDlg::OnSelchangeItemList() {
    OnDblclkItemList();
}

void CItemInputDlg::OnChangeContent() {
    SaveItem();
    if (m_pView)
        m_pView->UpdateAllViews();
    CheckGlyphs();
}

// After the repaint, so that the card already shows the box the message speaks of.
void CItemInputDlg::CheckGlyphs() {
    m_glyphNotice.Check(GetSafeHwnd(), m_strContent);
}

void CItemInputDlg::CheckPosition(QString* pstrValue, int nMax) {
    // The card keeps a dragged item on itself, whatever the card's size.
    if (m_bFollowing)
        return;
    const int n = LeadingDecimalInt(*pstrValue);
    if (n >= 0 && n <= nMax)
        return;
    CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_ITEM_INVALID_VALUE), CMessageBox::Beep);
    *pstrValue = QStringLiteral("10");
    UpdateData(false);
}

bool CItemInputDlg::StoredPosition(const QString& strValue, bool bAcross, int* pnStored) const {
    if (m_unit.Read(strValue, pnStored) != CLengthUnit::ERead::Ok || *pnStored < 0)
        return false;
    // The card of the title the position is stored in, whatever its size.
    const CTitleDesign title = CDesignReader(GetAppProfile()).ReadTitle(m_strTitle);
    return *pnStored <= (bAcross ? title.nWidth : title.nHeight);
}

void CItemInputDlg::CheckCentiPosition(QString* pstrValue, bool bAcross, int* pnGood) {
    int nStored = 0;
    if (StoredPosition(*pstrValue, bAcross, &nStored)) {
        *pnGood = nStored;
        return;
    }
    // Blank or a sign alone is still being typed: nothing is stored for it meanwhile.
    if (CLengthUnit::IsUnfinished(*pstrValue))
        return;
    CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_ITEM_INVALID_VALUE), CMessageBox::Beep);
    *pstrValue = m_unit.Show(*pnGood);
    UpdateData(false);
}

void CItemInputDlg::ShowMillimetres() {
    auto mm = [&](int nID) {
        const QString str = MillimetreText(m_unit, GetDlgItemText(nID));
        return str.isEmpty() ? QStringLiteral("-") : str;
    };
    SetDlgItemText(IDC_ITEM_MM_NOTE,
                   LoadResString(IDS_LENGTH_ITEM_MM).arg(mm(IDC_ITEM_X), mm(IDC_ITEM_Y)));
}

void CItemInputDlg::OnChangeX() {
    UpdateData(true);
    if (m_unit.IsCenti())
        CheckCentiPosition(&m_strX, true, &m_nGoodX);
    else
        CheckPosition(&m_strX, kMaxX);
    ShowMillimetres();
}

void CItemInputDlg::OnChangeY() {
    UpdateData(true);
    if (m_unit.IsCenti())
        CheckCentiPosition(&m_strY, false, &m_nGoodY);
    else
        CheckPosition(&m_strY, kMaxY);
    ShowMillimetres();
}

void CItemInputDlg::OnUpdateView() {
    if (!m_pView)
        return;
    // Asked to store it, an empty position is refused rather than left as it was unseen.
    if (m_unit.IsCenti()) {
        UpdateData(true);
        const struct {
            const QString& strValue;
            bool bAcross;
            int nID;
        } positions[] = {{m_strX, true, IDC_ITEM_X}, {m_strY, false, IDC_ITEM_Y}};
        for (const auto& position : positions) {
            int nStored = 0;
            if (StoredPosition(position.strValue, position.bAcross, &nStored))
                continue;
            CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_ITEM_INVALID_VALUE),
                              CMessageBox::Beep);
            if (QWidget* pEdit = GetDlgItem(position.nID))
                pEdit->setFocus();
            return;
        }
    }
    SaveItem();
    m_pView->UpdateAllViews();
}

void CItemInputDlg::OnTitleSelect() {
    UpdateData(true);
    // No parent: the main window owns it. The item being left is not saved.
    // The list's change and the choice are one step, named after the list's change if any.
    CEditStep step(QString{});
    CTitleListDlg dlg;
    dlg.m_strTitle = m_strTitle;
    if (dlg.DoModal() != IDOK)
        return;
    m_strTitle = dlg.m_strTitle;
    m_strItemName = kFirstItem;
    GetAppProfile().WriteProfileString(kOption, kCurTitle, m_strTitle);
    LoadItem();
    EnableSerialFields();
    UpdateData(false);
    if (m_pView)
        m_pView->UpdateAllViews();
}

void CItemInputDlg::OnFont() {
    UpdateData(true);
    // Read as the card reads it, so the dialog starts from the font the card shows; an empty
    // "Font" value leaves m_logFont as it was.
    LOGFONT lf;
    COLORREF color = RGB(0, 0, 0);
    CFontProfile fontProfile;
    if (fontProfile.ReadFont(m_strTitle, m_strItemName, &lf, &color))
        m_logFont = lf;
    // The colour starts at the item's own: the font and colour are stored together, and a
    // choice of size alone must not turn the text black.
    CFontDialog dlg(&m_logFont, CF_SCREENFONTS | CF_EFFECTS, color, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetCurrentFont(&m_logFont);
    // Stored whole, a longer face name would not be what the next read gives back.
    m_logFont.lfFaceName = Cp932::Truncate(m_logFont.lfFaceName, LF_FACESIZE_BYTES);
    const COLORREF chosen = dlg.GetColor();
    CEditStep step(QString{});
    fontProfile.WriteFont(m_strTitle, m_strItemName, &m_logFont, &chosen);
    if (m_pView)
        m_pView->UpdateAllViews();
}

void CItemInputDlg::RunDecoLine(int nLine) {
    // 画面更新, 色設定 and OK while it is open: one step.
    CEditStep step(LoadResString(IDS_STEP_LINE).arg(nLine));
    CDecoLineDlg dlg(m_pView);
    dlg.m_nLine = short(nLine);
    dlg.DoModal();
    // OK or Cancel: "画面更新" and "色設定" may have stored values either way.
    if (m_pView)
        m_pView->UpdateAllViews();
}

void CItemInputDlg::OnPicture() {
    CEditStep step(LoadResString(IDS_STEP_PICTURE));
    CPictureDlg dlg(m_pView);
    dlg.DoModal();
    if (m_pView)
        m_pView->UpdateAllViews();
}

void CItemInputDlg::OnDecoLine1() {
    RunDecoLine(1);
}

void CItemInputDlg::OnDecoLine2() {
    RunDecoLine(2);
}

void CItemInputDlg::OnDecoLine3() {
    RunDecoLine(3);
}

void CItemInputDlg::Align(EAlign eAlign) {
    UpdateData(true);
    if (m_bAligning)
        return;
    m_bAligning = 1;
    if (!m_pView) {
        m_bAligning = 0;
        return;
    }
    // Measured in the title the position is stored in, which is this dialog's even when the
    // current title has changed elsewhere.
    const int nWidth = m_pView->GetItemTextWidth(m_strTitle, m_strItemName);
    if (nWidth == -1) {
        m_bAligning = 0;
        return;
    }
    const int nCardWidth = m_pView->GetDesign().layout.nWidth;
    int nX = 0;
    if (nWidth < nCardWidth)
        nX = eAlign == AlignCenter ? (nCardWidth - nWidth) / 2 : nCardWidth - nWidth;
    m_strX = m_unit.Show(nX);
    UpdateData(false);
    ShowMillimetres();
    SaveItem();
    m_pView->UpdateAllViews();
    m_bAligning = 0;
}

void CItemInputDlg::OnCenter() {
    Align(AlignCenter);
}

void CItemInputDlg::OnRight() {
    Align(AlignRight);
}

void CItemInputDlg::Close() {
    // Closing stores nothing.
    if (m_pView) {
        m_pView->SetItemDialogOpen(false);
        m_pView->UpdateAllViews();
    }
    DestroyWindow();
}

void CItemInputDlg::OnOK() {
    Close();
}

void CItemInputDlg::OnCancel() {
    Close();
}

void CItemInputDlg::PostNcDestroy() {
    GetEditHistory().RemoveListener(m_nHistoryListener);
    delete this;
}

bool CreateItemInputDialog(CZarvokView* pView) {
    auto* pDlg = new CItemInputDlg(pView);
    if (!pDlg->Create(pView)) {
        delete pDlg;
        return false;
    }
    return true;
}
