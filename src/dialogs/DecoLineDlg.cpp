/*
 * Edits one decoration line as plain text: the profile's strings pass through the members into the
 * controls and back without being parsed or range-checked here. Opening fills the members from the
 * current title's section, a change in a field pulls them back from the controls, and OK or the
 * view update writes them. m_nLine has to be set before the dialog runs, because it is part of the
 * keys. The colour goes from the colour dialog straight into the profile.
 */
#include "dialogs/DecoLineDlg.h"

#include "platform/ColorDialog.h"
#include "settings/ColorProfile.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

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

// With m_nLine 2 the keys become "Line2sx", "Line2Width" and, for the colour, "Line2Col". Reading
// and writing share this prefix; if they differed, stored lines would not be found again.
QString CDecoLineDlg::KeyPrefix() const {
    return QStringLiteral("Line%1").arg(m_nLine);
}

bool CDecoLineDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    MoveToTopRight();
    const QString strPrefix = KeyPrefix();
    m_strTitle = CurrentTitle();
    CProfileStore& profile = GetAppProfile();
    m_strStartX = profile.GetProfileString(m_strTitle, strPrefix + "sx", QStringLiteral("0"));
    m_strStartY = profile.GetProfileString(m_strTitle, strPrefix + "sy", QStringLiteral("0"));
    m_strEndX = profile.GetProfileString(m_strTitle, strPrefix + "ex", QStringLiteral("0"));
    m_strEndY = profile.GetProfileString(m_strTitle, strPrefix + "ey", QStringLiteral("0"));
    m_strWidth = profile.GetProfileString(m_strTitle, strPrefix + "Width", QStringLiteral("1"));
    UpdateData(false);
    return true;
}

void CDecoLineDlg::WriteLineValues() {
    // The current title afresh: it may have changed while the dialog was open.
    m_strTitle = CurrentTitle();
    const QString strPrefix = KeyPrefix();
    CProfileStore& profile = GetAppProfile();
    profile.WriteProfileString(m_strTitle, strPrefix + "sx", m_strStartX);
    profile.WriteProfileString(m_strTitle, strPrefix + "sy", m_strStartY);
    profile.WriteProfileString(m_strTitle, strPrefix + "ex", m_strEndX);
    profile.WriteProfileString(m_strTitle, strPrefix + "ey", m_strEndY);
    profile.WriteProfileString(m_strTitle, strPrefix + "Width", m_strWidth);
}

void CDecoLineDlg::OnChangeField() {
    UpdateData(true);
}

void CDecoLineDlg::OnOK() {
    UpdateData(true);
    WriteLineValues();
    CDialog::OnOK();
}

void CDecoLineDlg::OnUpdateView() {
    UpdateData(true);
    // Stored before the repaint, since the view draws from the profile; a later Cancel does not
    // take the values back.
    WriteLineValues();
    if (m_pView)
        m_pView->UpdateAllViews();
}

void CDecoLineDlg::OnColor() {
    // Starts at black whatever colour the line has, and belongs to no window.
    CColorDialog dlg(RGB(0, 0, 0), nullptr);
    // Cancel leaves the stored colour alone; OK writes it at once, so cancelling this dialog
    // afterwards does not undo it.
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF color = dlg.GetColor();
    CColorProfile().WriteColor(m_strTitle, KeyPrefix() + "Col", &color);
}

void CDecoLineDlg::OnStraight() {
    // Every line is drawn straight, so the box cannot be cleared.
    m_bStraight = 1;
    UpdateData(false);
}
