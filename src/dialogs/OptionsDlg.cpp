#include "dialogs/OptionsDlg.h"

#include "dialogs/AlignmentDlg.h"
#include "dialogs/SheetPresetDlg.h"
#include "dialogs/TitleListDlg.h"
#include "gdi/printer/PrinterDevice.h"
#include "platform/ColorDialog.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ColorProfile.h"
#include "settings/EditHistory.h"
#include "settings/LeadingInt.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"

#include <QWidget>

namespace {

using namespace ProfileKeys;
const QString kStandardWidth = QString::number(ProfileKeys::kDefaultCardWidth);
const QString kStandardHeight = QString::number(ProfileKeys::kDefaultCardHeight);

} // namespace

COptionsDlg::COptionsDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_OPT_COLUMNS, EN_CHANGE, &COptionsDlg::OnChangeColumns);
    BindNotify(IDC_OPT_LINES, EN_CHANGE, &COptionsDlg::OnChangeLines);
    BindNotify(IDC_OPT_MAX_PAGE, EN_CHANGE, &COptionsDlg::OnChangeMaxPage);
    BindNotify(IDC_OPT_WIDTH, EN_CHANGE, &COptionsDlg::OnChangeWidth);
    BindNotify(IDC_OPT_HEIGHT, EN_CHANGE, &COptionsDlg::OnChangeHeight);
    BindNotify(IDC_OPT_INCH_MODE, BN_CLICKED, &COptionsDlg::OnInchMode);
    BindNotify(IDC_OPT_STANDARD_SIZE, BN_CLICKED, &COptionsDlg::OnStandardSize);
    BindNotify(IDC_OPT_SELECT_SETTING, BN_CLICKED, &COptionsDlg::OnSelectSetting);
    BindNotify(IDC_OPT_GUIDE_COLOR, BN_CLICKED, &COptionsDlg::OnGuideColor);
    BindNotify(IDC_OPT_SHEET_PRESETS, BN_CLICKED, &COptionsDlg::OnSheetPresets);
    BindNotify(IDC_OPT_ALIGNMENT, BN_CLICKED, &COptionsDlg::OnAlignment);
}

void COptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_OPT_LINES, m_strLines);
    DDX_Text(pDX, IDC_OPT_COLUMNS, m_strColumns);
    DDX_Text(pDX, IDC_OPT_MAX_PAGE, m_strMaxPage);
    DDX_Text(pDX, IDC_OPT_GAP, m_strGap);
    DDX_Text(pDX, IDC_OPT_LEFT, m_strLeft);
    DDX_Text(pDX, IDC_OPT_TOP, m_strTop);
    DDX_Check(pDX, IDC_OPT_CENTI_MODE, m_bCentiMode);
    DDX_Text(pDX, IDC_OPT_HEIGHT, m_strHeight);
    DDX_Check(pDX, IDC_OPT_INCH_MODE, m_nUnitMode);
    DDX_Text(pDX, IDC_OPT_WIDTH, m_strWidth);
    DDX_Text(pDX, IDC_OPT_SETTING, m_strSetting);
    DDX_Check(pDX, IDC_OPT_NO_CUT_LINE, m_bNoCutLine);
    DDX_Text(pDX, IDC_OPT_GAP_LR, m_strGapLR);
    DDX_Check(pDX, IDC_OPT_CROP_MARKS, m_bCropMarks);
    DDX_Check(pDX, IDC_OPT_TRANSPARENT, m_bTransparent);
}

bool COptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CProfileStore& profile = GetAppProfile();
    m_strSetting = CurrentTitle();
    const QString& strTitle = m_strSetting;
    // Each value as stored, for the fields.
    auto text = [&](const CKey& key) {
        return profile.GetProfileString(key.Section(strTitle), key.strName, key.strDefault);
    };
    auto number = [&](const CKey& key) {
        return profile.GetProfileInt(key.Section(strTitle), key.strName, key.DefaultNumber());
    };
    m_strColumns = text(kColumnKey);
    m_strLines = text(kLineKey);
    m_strMaxPage = text(kMaxPageKey);
    m_nUnitMode = number(kUnitModeKey);
    m_bNoCutLine = number(kNoCutLineKey);
    m_bCentiMode = m_nUnitMode == 1 ? 0 : 1;
    m_strHeight = text(kHeightKey);
    m_strWidth = text(kWidthKey);
    m_strTop = text(kTopKey);
    m_strLeft = text(kLeftKey);
    m_strGap = text(kGapKey);
    m_strGapLR = profile.GetProfileString(strTitle, kGapLRKey.strName, m_strGap);
    if (LeadingDecimalInt(m_strHeight) == 0 || LeadingDecimalInt(m_strWidth) == 0) {
        const bool bInch = m_nUnitMode == 1;
        m_strWidth = bInch ? kStandardWidth : QStringLiteral("910");
        m_strHeight = bInch ? kStandardHeight : QStringLiteral("540");
    }
    UpdateData(false);
    // The labels keep the stored unit's wording although only inch mode can be chosen.
    SetUnitLabels(m_nUnitMode);
    m_bCentiMode = 0;
    m_nUnitMode = 1;
    m_bTransparent = number(kTransparentKey);
    m_bCropMarks = number(kCropMarksKey) != 0 ? 1 : 0;
    if (QWidget* pCropMarks = GetDlgItem(IDC_OPT_CROP_MARKS))
        pCropMarks->setEnabled(true);
    if (QWidget* pCenti = GetDlgItem(IDC_OPT_CENTI_MODE))
        pCenti->setEnabled(false);
    UpdateData(false);
    return true;
}

void COptionsDlg::SetUnitLabels(int nUnitMode) {
    const bool bInch = nUnitMode == 1;
    const QString strUnit = LoadResString(bInch ? IDS_OPT_INCH_UNIT : IDS_OPT_CENTI_UNIT);
    SetDlgItemText(IDC_OPT_GAP_UNIT, strUnit);
    SetDlgItemText(IDC_OPT_OFFSET_UNIT, strUnit);
    SetDlgItemText(IDC_OPT_UNIT_NOTE,
                   LoadResString(bInch ? IDS_OPT_INCH_NOTE : IDS_OPT_CENTI_NOTE));
}

void COptionsDlg::CheckNotNegative(QString& strField, const QString& strReset) {
    UpdateData(true);
    if (LeadingDecimalInt(strField) >= 0)
        return;
    CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_OPT_INVALID_VALUE), CMessageBox::NoBeep);
    strField = strReset;
    UpdateData(false);
}

void COptionsDlg::OnChangeColumns() {
    CheckNotNegative(m_strColumns, QStringLiteral("2"));
}

void COptionsDlg::OnChangeLines() {
    CheckNotNegative(m_strLines, QStringLiteral("4"));
}

void COptionsDlg::OnChangeMaxPage() {
    CheckNotNegative(m_strMaxPage, QStringLiteral("1"));
}

void COptionsDlg::OnChangeWidth() {
    CheckNotNegative(m_strWidth, kStandardWidth);
}

void COptionsDlg::OnChangeHeight() {
    CheckNotNegative(m_strHeight, kStandardHeight);
}

void COptionsDlg::OnInchMode() {
    // Inch mode is the only one this dialog offers: a click that clears the box is undone.
    UpdateData(true);
    m_nUnitMode = 1;
    UpdateData(false);
}

void COptionsDlg::OnStandardSize() {
    UpdateData(true);
    m_strWidth = kStandardWidth;
    m_strHeight = kStandardHeight;
    UpdateData(false);
}

void COptionsDlg::OnSelectSetting() {
    CTitleListDlg dlg(nullptr);
    UpdateData(true);
    dlg.m_strSection = kOption;
    dlg.m_strKey = QStringLiteral("CurSetting");
    // The name in the box, so that the list's OK without a choice keeps it.
    dlg.m_strTitle = m_strSetting;
    if (dlg.DoModal() != IDOK || RefuseTitleName(GetSafeHwnd(), dlg.m_strTitle))
        return;
    m_strSetting = dlg.m_strTitle;
    UpdateData(false);
}

void COptionsDlg::OnGuideColor() {
    CColorDialog dlg(RGB(0, 0, 0), nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF color = dlg.GetColor();
    CColorProfile().WriteColor(kGuideColorKey.Section({}), kGuideColorKey.strName, &color);
}

void COptionsDlg::OnOK() {
    UpdateData(true);
    const struct {
        const QString& strValue;
        int nIDS;
        int nIDC;
    } kRequired[] = {
        {m_strColumns, IDS_OPT_NO_COLUMNS, IDC_OPT_COLUMNS},
        {m_strLines, IDS_OPT_NO_LINES, IDC_OPT_LINES},
        {m_strMaxPage, IDS_OPT_NO_MAX_PAGE, IDC_OPT_MAX_PAGE},
        {m_strHeight, IDS_OPT_NO_HEIGHT, IDC_OPT_HEIGHT},
        {m_strWidth, IDS_OPT_NO_WIDTH, IDC_OPT_WIDTH},
    };
    for (const auto& required : kRequired) {
        if (!required.strValue.isEmpty())
            continue;
        CMessageBox::Show(GetSafeHwnd(), LoadResString(required.nIDS), CMessageBox::NoBeep);
        if (QWidget* pEdit = GetDlgItem(required.nIDC))
            pEdit->setFocus();
        return;
    }
    // The name becomes a section and the current title: it must read back as typed.
    if (RefuseTitleName(GetSafeHwnd(), m_strSetting)) {
        if (QWidget* pEdit = GetDlgItem(IDC_OPT_SETTING))
            pEdit->setFocus();
        return;
    }
    CProfileStore& profile = GetAppProfile();
    const QString& strTitle = m_strSetting;
    auto write = [&](const CKey& key, const QString& strValue) {
        profile.WriteProfileString(key.Section(strTitle), key.strName, strValue);
    };
    auto writeNumber = [&](const CKey& key, int nValue) {
        profile.WriteProfileInt(key.Section(strTitle), key.strName, nValue);
    };
    write(kCurTitleKey, strTitle);
    write(kColumnKey, m_strColumns);
    write(kLineKey, m_strLines);
    write(kMaxPageKey, m_strMaxPage);
    writeNumber(kUnitModeKey, m_nUnitMode);
    write(kHeightKey, m_strHeight);
    write(kWidthKey, m_strWidth);
    write(kGapKey, m_strGap);
    write(kGapLRKey, m_strGapLR);
    write(kTopKey, m_strTop);
    write(kLeftKey, m_strLeft);
    writeNumber(kNoCutLineKey, m_bNoCutLine);
    writeNumber(kTransparentKey, m_bTransparent);
    // A title that never had crop marks keeps its section as it was.
    if (m_bCropMarks || profile.HasKey(strTitle, kCropMarks))
        writeNumber(kCropMarksKey, m_bCropMarks);
    EndDialog(IDOK);
}

CSheetValues COptionsDlg::GetSheetValues() const {
    return {m_strColumns, m_strLines, m_strWidth, m_strHeight,
            m_strGap,     m_strGapLR, m_strTop,   m_strLeft};
}

void COptionsDlg::SetSheetValues(const CSheetValues& values) {
    m_strColumns = values.strColumns;
    m_strLines = values.strLines;
    m_strWidth = values.strWidth;
    m_strHeight = values.strHeight;
    m_strGap = values.strGap;
    m_strGapLR = values.strGapLR;
    m_strTop = values.strTop;
    m_strLeft = values.strLeft;
}

void COptionsDlg::OnSheetPresets() {
    UpdateData(true);
    CSheetPresetDlg dlg(GetSafeHwnd());
    dlg.m_values = GetSheetValues();
    // The offsets count from the printable area of the printer that will print the sheet.
    if (CWinApp* pApp = AfxGetApp()) {
        const QPageLayout layout = PrintableAreaLayout(pApp->GetPrinter());
        dlg.m_marginsMM = layout.margins(QPageLayout::Millimeter);
        dlg.m_paperMM = layout.fullRect(QPageLayout::Millimeter).size();
    }
    if (dlg.DoModal() != IDOK)
        return;
    SetSheetValues(dlg.m_values);
    UpdateData(false);
}

void COptionsDlg::OnAlignment() {
    UpdateData(true);
    CAlignmentDlg dlg(GetSafeHwnd());
    dlg.m_values = GetSheetValues();
    if (CWinApp* pApp = AfxGetApp())
        dlg.m_sizeArea = ExactPaintRectInches(PrintableAreaLayout(pApp->GetPrinter())).size();
    if (dlg.DoModal() != IDOK)
        return;
    SetSheetValues(dlg.m_values);
    UpdateData(false);
}

int RunOptionsDialog(CZarvokView*) {
    // Whatever the dialog and those it opens write, OK or not, is one step.
    CEditStep step(LoadResString(IDS_STEP_OPTIONS));
    COptionsDlg dlg(nullptr);
    return dlg.DoModal();
}
