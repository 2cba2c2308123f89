/*
 * Edits one decoration line, whose end points, width and colour are kept in the profile section
 * named after a title. Opening the dialog loads the five texts in the shown unit, and each edit
 * copies the controls into the members and renews the millimetre note without storing anything. OK
 * and the update button share one path: fetch the fields, check them, write them, then close or
 * repaint. The colour bypasses that path and is stored as soon as it is picked, so Cancel does not
 * take it back. The line number must be set before the dialog runs, because loading already builds
 * the profile keys from it.
 */
#include "dialogs/DecoLineDlg.h"

#include "dialogs/LengthMode.h"
#include "platform/ColorDialog.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ColorProfile.h"
#include "settings/DesignReader.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

// OK stores the values without repainting, so the caller refreshes the views afterwards, even on
// IDCANCEL, since the update button or the colour may have stored something.
int RunDecoLineDialog(CZarvokView* pView, const QString& strTitle, int nLine) {
    CDecoLineDlg dlg(pView);
    dlg.m_nLine = short(nLine);
    dlg.m_strForTitle = strTitle;
    return dlg.DoModal();
}

CDecoLineDlg::CDecoLineDlg(CZarvokView* pView) : CDialog(IDD, pView), m_pView(pView) {
    for (int nID :
         {IDC_LINE_START_X, IDC_LINE_START_Y, IDC_LINE_END_X, IDC_LINE_END_Y, IDC_LINE_WIDTH})
        BindNotify(nID, EN_CHANGE, &CDecoLineDlg::OnChangeField);
    BindNotify(IDC_LINE_COLOR, BN_CLICKED, &CDecoLineDlg::OnColor);
    BindNotify(IDC_LINE_UPDATE_VIEW, BN_CLICKED, &CDecoLineDlg::OnUpdateView);
    BindNotify(IDC_LINE_STRAIGHT, BN_CLICKED, &CDecoLineDlg::OnStraight);
}

void CDecoLineDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_LINE_START_X, m_strStartX);
    DDX_Text(pDX, IDC_LINE_START_Y, m_strStartY);
    DDX_Text(pDX, IDC_LINE_END_X, m_strEndX);
    DDX_Text(pDX, IDC_LINE_END_Y, m_strEndY);
    DDX_Text(pDX, IDC_LINE_WIDTH, m_strWidth);
    DDX_Check(pDX, IDC_LINE_STRAIGHT, m_bStraight);
}

bool CDecoLineDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    MoveToTopRight();
    // Taken once, so the texts are read back in the same unit they were shown in.
    m_unit = CurrentLengthUnit();
    if (m_unit.IsCenti())
        SetDlgItemText(IDC_LINE_UNIT_NOTE, LoadResString(IDS_LENGTH_LINE_NOTE));
    m_strTitle = LineTitle();
    CProfileStore& profile = GetAppProfile();
    auto text = [&](const ProfileKeys::CKey& key) {
        return m_unit.ShownText(
            profile.GetProfileString(m_strTitle, key.ForLine(m_nLine), key.strDefault));
    };
    m_strStartX = text(ProfileKeys::kLineStartXKey);
    m_strStartY = text(ProfileKeys::kLineStartYKey);
    m_strEndX = text(ProfileKeys::kLineEndXKey);
    m_strEndY = text(ProfileKeys::kLineEndYKey);
    m_strWidth = text(ProfileKeys::kLineWidthKey);
    UpdateData(false);
    ShowMillimetres();
    return true;
}

bool CDecoLineDlg::CheckValues() {
    // In inch mode any text passes, and it is stored as typed.
    if (!m_unit.IsCenti())
        return true;
    const CTitleDesign title = CDesignReader(GetAppProfile()).ReadTitle(CurrentTitle());
    const struct {
        const QString& strValue;
        int nID;
        int nMax; // the card's side; the pen only has to read
    } values[] = {
        {m_strStartX, IDC_LINE_START_X, title.nWidth},
        {m_strStartY, IDC_LINE_START_Y, title.nHeight},
        {m_strEndX, IDC_LINE_END_X, title.nWidth},
        {m_strEndY, IDC_LINE_END_Y, title.nHeight},
        {m_strWidth, IDC_LINE_WIDTH, CLengthUnit::kMaxStored},
    };
    // Table order decides which field is reported: the first bad one gets the message and the
    // focus, and the rest wait for the next attempt.
    for (const auto& value : values) {
        int nStored = 0;
        QString strMessage;
        if (m_unit.Read(value.strValue, &nStored) != CLengthUnit::ERead::Ok || nStored < 0)
            strMessage = LoadResString(IDS_ITEM_INVALID_VALUE);
        else if (nStored > value.nMax)
            strMessage = LoadResString(IDS_LENGTH_LINE_OFF_CARD)
                             .arg(m_unit.Show(title.nWidth), m_unit.Show(title.nHeight));
        if (strMessage.isEmpty())
            continue;
        CMessageBox::Show(GetSafeHwnd(), strMessage, CMessageBox::NoBeep);
        if (QWidget* pEdit = GetDlgItem(value.nID))
            pEdit->setFocus();
        return false;
    }
    return true;
}

void CDecoLineDlg::ShowMillimetres() {
    SetDlgItemText(IDC_LINE_MM_NOTE,
                   MillimetreNote(m_unit, IDS_LENGTH_LINE_MM,
                                  {m_strStartX, m_strStartY, m_strEndX, m_strEndY, m_strWidth}));
}

// Refuses nothing itself, so callers run CheckValues first.
void CDecoLineDlg::WriteLineValues() {
    // The current title afresh: it may have changed while the dialog was open.
    m_strTitle = LineTitle();
    CProfileStore& profile = GetAppProfile();
    // In inch mode as typed.
    auto write = [&](const ProfileKeys::CKey& key, const QString& strValue) {
        profile.WriteProfileString(m_strTitle, key.ForLine(m_nLine), m_unit.StoredText(strValue));
    };
    write(ProfileKeys::kLineStartXKey, m_strStartX);
    write(ProfileKeys::kLineStartYKey, m_strStartY);
    write(ProfileKeys::kLineEndXKey, m_strEndX);
    write(ProfileKeys::kLineEndYKey, m_strEndY);
    write(ProfileKeys::kLineWidthKey, m_strWidth);
}

QString CDecoLineDlg::LineTitle() const {
    return m_strForTitle.isEmpty() ? CurrentTitle() : m_strForTitle;
}

void CDecoLineDlg::OnChangeField() {
    // Fetches all five fields, because the note is built from the members and not from the
    // controls.
    UpdateData(true);
    ShowMillimetres();
}

void CDecoLineDlg::OnOK() {
    UpdateData(true);
    if (!CheckValues())
        return;
    WriteLineValues();
    CDialog::OnOK();
}

void CDecoLineDlg::OnUpdateView() {
    UpdateData(true);
    if (!CheckValues())
        return;
    WriteLineValues();
    if (m_pView)
        m_pView->UpdateAllViews();
}

void CDecoLineDlg::OnColor() {
    // Starts at black whatever colour the line has, and belongs to no window.
    CColorDialog dlg(RGB(0, 0, 0), nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF color = dlg.GetColor();
    CColorProfile().WriteColor(m_strTitle, ProfileKeys::kLineColorKey.ForLine(m_nLine), &color);
}

void CDecoLineDlg::OnStraight() {
    // Every line is drawn straight, so the box cannot be cleared.
    m_bStraight = 1;
    // Rewrites every control from the members; typed text survives because OnChangeField has
    // already copied each edit into them.
    UpdateData(false);
}
