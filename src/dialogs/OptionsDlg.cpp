#include "dialogs/OptionsDlg.h"

#include "dialogs/AlignmentDlg.h"
#include "dialogs/LengthMode.h"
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

#include <QComboBox>
#include <QPageLayout>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace {

using namespace ProfileKeys;
const QString kStandardWidth = QString::number(ProfileKeys::kDefaultCardWidth);
const QString kStandardHeight = QString::number(ProfileKeys::kDefaultCardHeight);
// What every title's "UnitMode" is written as: older readers take anything else for centimetres.
constexpr int kStoredUnitMode = 1;

// The lengths among the fields, in the order OK checks them, and which way each runs on the
// paper.
struct CLengthField {
    QString COptionsDlg::*pstrField;
    int nID;
    bool bAcross;
};
const CLengthField kLengthFields[] = {
    {&COptionsDlg::m_strHeight, COptionsDlg::IDC_OPT_HEIGHT, false},
    {&COptionsDlg::m_strWidth, COptionsDlg::IDC_OPT_WIDTH, true},
    {&COptionsDlg::m_strGap, COptionsDlg::IDC_OPT_GAP, false},
    {&COptionsDlg::m_strGapLR, COptionsDlg::IDC_OPT_GAP_LR, true},
    {&COptionsDlg::m_strTop, COptionsDlg::IDC_OPT_TOP, false},
    {&COptionsDlg::m_strLeft, COptionsDlg::IDC_OPT_LEFT, true},
};

// The paper the sheet prints on, in millimetres: the printer's, or A4 without one.
QSizeF PaperMillimetres() {
    if (CWinApp* pApp = AfxGetApp())
        return PrintableAreaLayout(pApp->GetPrinter()).fullRect(QPageLayout::Millimeter).size();
    return {210, 297};
}

const QString& kBackTitle = kBackTitleKey.strName;
const QString& kBackLeft = kBackLeftKey.strName;
const QString& kBackTop = kBackTopKey.strName;

// The titles the title list offers: "Default", then those stored, each ended by "|".
QStringList KnownTitles() {
    QStringList titles{kDefaultTitle};
    const QString strStored = GetAppProfile().GetProfileString(QStringLiteral("CurSetting"),
                                                               QStringLiteral("Titles"), QString());
    for (const QString& strName : strStored.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (!titles.contains(strName, Qt::CaseInsensitive))
            titles << strName;
    }
    return titles;
}

} // namespace

COptionsDlg::COptionsDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_OPT_COLUMNS, EN_CHANGE, &COptionsDlg::OnChangeColumns);
    BindNotify(IDC_OPT_LINES, EN_CHANGE, &COptionsDlg::OnChangeLines);
    BindNotify(IDC_OPT_MAX_PAGE, EN_CHANGE, &COptionsDlg::OnChangeMaxPage);
    BindNotify(IDC_OPT_WIDTH, EN_CHANGE, &COptionsDlg::OnChangeWidth);
    BindNotify(IDC_OPT_HEIGHT, EN_CHANGE, &COptionsDlg::OnChangeHeight);
    BindNotify(IDC_OPT_INCH_MODE, BN_CLICKED, &COptionsDlg::OnInchMode);
    BindNotify(IDC_OPT_CENTI_MODE, BN_CLICKED, &COptionsDlg::OnCentiMode);
    BindNotify(IDC_OPT_GAP, EN_CHANGE, &COptionsDlg::OnChangeGap);
    BindNotify(IDC_OPT_GAP_LR, EN_CHANGE, &COptionsDlg::OnChangeGapLR);
    BindNotify(IDC_OPT_TOP, EN_CHANGE, &COptionsDlg::OnChangeTop);
    BindNotify(IDC_OPT_LEFT, EN_CHANGE, &COptionsDlg::OnChangeLeft);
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
    // The unit mode doubles as the state of this check box: 1 is both inch mode and checked.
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
    m_unit = CurrentLengthUnit();
    m_bOpenedCenti = m_unit.IsCenti();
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
        // A title an older program marked as centimetres keeps that program's numbers; in
        // ｾﾝﾁﾓｰﾄﾞ the sizes are the one standard card whatever the title says.
        const bool bInch = m_nUnitMode == 1 || m_unit.IsCenti();
        m_strWidth = bInch ? kStandardWidth : QStringLiteral("910");
        m_strHeight = bInch ? kStandardHeight : QStringLiteral("540");
    }
    if (m_unit.IsCenti()) {
        for (const CLengthField& field : kLengthFields)
            this->*field.pstrField = m_unit.ShownText(this->*field.pstrField);
    }
    UpdateData(false);
    // In inch mode the labels keep the stored unit's wording, as the title's own program had it.
    SetUnitLabels(m_unit.IsCenti() ? 0 : m_nUnitMode);
    m_bCentiMode = m_unit.IsCenti() ? 1 : 0;
    m_nUnitMode = m_unit.IsCenti() ? 0 : 1;
    m_bTransparent = number(kTransparentKey);
    m_bCropMarks = number(kCropMarksKey) != 0 ? 1 : 0;
    if (QWidget* pCropMarks = GetDlgItem(IDC_OPT_CROP_MARKS))
        pCropMarks->setEnabled(true);
    UpdateData(false);
    ShowMillimetres();
    m_strBackTitle = profile.GetProfileString(strTitle, kBackTitle, QString()).trimmed();
    FillBackTitles();
    m_nBackLeft = profile.GetProfileInt(kOption, kBackLeft, 0);
    m_nBackTop = profile.GetProfileInt(kOption, kBackTop, 0);
    return true;
}

void COptionsDlg::FillBackTitles() {
    auto* pList = qobject_cast<QComboBox*>(GetDlgItem(IDC_OPT_BACK_TITLE));
    if (!pList)
        return;
    pList->clear();
    pList->addItem(LoadResString(IDS_OPT_NO_BACK), QString());
    QStringList titles = KnownTitles();
    titles.removeIf([this](const QString& strName) {
        return strName.compare(m_strSetting, Qt::CaseInsensitive) == 0;
    });
    if (!m_strBackTitle.isEmpty() && !titles.contains(m_strBackTitle, Qt::CaseInsensitive))
        titles << m_strBackTitle;
    for (const QString& strName : titles)
        pList->addItem(strName, strName);
    int nIndex = 0;
    for (int i = 1; i < pList->count() && !m_strBackTitle.isEmpty(); ++i) {
        if (pList->itemData(i).toString().compare(m_strBackTitle, Qt::CaseInsensitive) == 0)
            nIndex = i;
    }
    pList->setCurrentIndex(nIndex);
}

QString COptionsDlg::ChosenBackTitle() const {
    auto* pList = qobject_cast<QComboBox*>(GetDlgItem(IDC_OPT_BACK_TITLE));
    return pList ? pList->currentData().toString() : m_strBackTitle;
}

int COptionsDlg::BackTitleProblem(const QString& strBack) const {
    if (strBack.isEmpty())
        return 0;
    // Sections match without regard to the case of their letters.
    if (strBack.compare(m_strSetting, Qt::CaseInsensitive) == 0)
        return IDS_OPT_BACK_ITSELF;
    if (!KnownTitles().contains(strBack, Qt::CaseInsensitive))
        return IDS_OPT_BACK_MISSING;
    return 0;
}

// Mode 1 selects the inch texts; other values fall to the centi texts, the same split by which
// OnInitDialog sets m_bCentiMode.
void COptionsDlg::SetUnitLabels(int nUnitMode) {
    const bool bInch = nUnitMode == 1;
    const QString strUnit = LoadResString(bInch ? IDS_OPT_INCH_UNIT : IDS_OPT_CENTI_UNIT);
    SetDlgItemText(IDC_OPT_GAP_UNIT, strUnit);
    SetDlgItemText(IDC_OPT_OFFSET_UNIT, strUnit);
    SetDlgItemText(IDC_OPT_UNIT_NOTE,
                   LoadResString(bInch ? IDS_OPT_INCH_NOTE : IDS_OPT_CENTI_NOTE));
}

// strField has to be a member bound in DoDataExchange: the pull refreshes it through the reference
// before it is tested. Typing -3 for the columns shows the message and puts 2 back, while 0
// passes. strReset must not be negative itself, or a change notification raised by the push would
// fail the test again.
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
    if (m_unit.IsCenti())
        CheckLength(m_strWidth, kDefaultCardWidth);
    else
        CheckNotNegative(m_strWidth, kStandardWidth);
    ShowMillimetres();
}

void COptionsDlg::OnChangeHeight() {
    if (m_unit.IsCenti())
        CheckLength(m_strHeight, kDefaultCardHeight);
    else
        CheckNotNegative(m_strHeight, kStandardHeight);
    ShowMillimetres();
}

void COptionsDlg::OnChangeGap() {
    if (m_unit.IsCenti())
        CheckLength(m_strGap, ProfileKeys::kGapKey.DefaultNumber());
    ShowMillimetres();
}

void COptionsDlg::OnChangeGapLR() {
    if (m_unit.IsCenti())
        CheckLength(m_strGapLR, ProfileKeys::kGapKey.DefaultNumber());
    ShowMillimetres();
}

void COptionsDlg::OnChangeTop() {
    if (m_unit.IsCenti())
        CheckLength(m_strTop, ProfileKeys::kTopKey.DefaultNumber());
    ShowMillimetres();
}

void COptionsDlg::OnChangeLeft() {
    if (m_unit.IsCenti())
        CheckLength(m_strLeft, ProfileKeys::kLeftKey.DefaultNumber());
    ShowMillimetres();
}

void COptionsDlg::CheckLength(QString& strField, int nResetStored) {
    UpdateData(true);
    // Blank or a sign alone is still being typed; OK refuses it if it stays.
    if (CLengthUnit::IsUnfinished(strField))
        return;
    int nStored = 0;
    if (m_unit.Read(strField, &nStored) == CLengthUnit::ERead::Ok && nStored >= 0)
        return;
    CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_OPT_INVALID_VALUE), CMessageBox::NoBeep);
    strField = m_unit.Show(nResetStored);
    UpdateData(false);
}

bool COptionsDlg::CheckLengthsOnOK() {
    const QSizeF sizePaper = PaperMillimetres();
    for (const CLengthField& field : kLengthFields) {
        int nStored = 0;
        QString strMessage;
        if (m_unit.Read(this->*field.pstrField, &nStored) != CLengthUnit::ERead::Ok ||
            nStored < 0) {
            strMessage = LoadResString(IDS_OPT_INVALID_VALUE);
        } else {
            const double dPaperMm = field.bAcross ? sizePaper.width() : sizePaper.height();
            // Compared in the stored unit, as the sheet will place it.
            if (nStored > qint64(dPaperMm * 100 / 25.4 + 0.5))
                strMessage = LoadResString(IDS_LENGTH_BEYOND_PAPER)
                                 .arg(QString::number(sizePaper.width(), 'f', 1),
                                      QString::number(sizePaper.height(), 'f', 1));
        }
        if (strMessage.isEmpty())
            continue;
        CMessageBox::Show(GetSafeHwnd(), strMessage, CMessageBox::NoBeep);
        if (QWidget* pEdit = GetDlgItem(field.nID))
            pEdit->setFocus();
        return false;
    }
    return true;
}

void COptionsDlg::ShowMillimetres() {
    SetDlgItemText(IDC_OPT_MM_NOTE,
                   MillimetreNote(m_unit, IDS_LENGTH_OPT_MM,
                                  {GetDlgItemText(IDC_OPT_WIDTH), GetDlgItemText(IDC_OPT_HEIGHT),
                                   GetDlgItemText(IDC_OPT_GAP), GetDlgItemText(IDC_OPT_GAP_LR),
                                   GetDlgItemText(IDC_OPT_TOP), GetDlgItemText(IDC_OPT_LEFT)}));
}

void COptionsDlg::SwitchUnit(bool bCenti) {
    UpdateData(true);
    if (bCenti != m_unit.IsCenti()) {
        // Each length as stored, in the new unit; a text that does not read stays as typed.
        const CLengthUnit unitNew(bCenti);
        for (const CLengthField& field : kLengthFields) {
            QString& strField = this->*field.pstrField;
            strField = unitNew.ShownText(m_unit.StoredText(strField));
        }
        m_unit = unitNew;
        SetUnitLabels(bCenti ? 0 : 1);
    }
    // The two boxes are a pair: a click never clears the one clicked.
    m_bCentiMode = bCenti ? 1 : 0;
    m_nUnitMode = bCenti ? 0 : 1;
    UpdateData(false);
    ShowMillimetres();
}

void COptionsDlg::OnInchMode() {
    SwitchUnit(false);
}

void COptionsDlg::OnCentiMode() {
    SwitchUnit(true);
}

void COptionsDlg::OnStandardSize() {
    UpdateData(true);
    m_strWidth = m_unit.Show(kDefaultCardWidth);
    m_strHeight = m_unit.Show(kDefaultCardHeight);
    UpdateData(false);
    ShowMillimetres();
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
    // The chosen back stays; the list leaves out the name now in the box.
    m_strBackTitle = ChosenBackTitle();
    FillBackTitles();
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
    if (m_unit.IsCenti() && !CheckLengthsOnOK())
        return;
    // The name becomes a section and the current title: it must read back as typed.
    if (RefuseTitleName(GetSafeHwnd(), m_strSetting)) {
        if (QWidget* pEdit = GetDlgItem(IDC_OPT_SETTING))
            pEdit->setFocus();
        return;
    }
    // A back that names no title, or the title itself, would print no back at all.
    const QString strBack = ChosenBackTitle();
    if (const int nIDS = BackTitleProblem(strBack)) {
        CMessageBox::Show(GetSafeHwnd(), LoadResString(nIDS).arg(strBack), CMessageBox::Beep);
        if (QWidget* pList = GetDlgItem(IDC_OPT_BACK_TITLE))
            pList->setFocus();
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
    // A length as stored: in inch mode the text as typed.
    auto writeLength = [&](const CKey& key, const QString& strValue) {
        write(key, m_unit.StoredText(strValue));
    };
    write(kCurTitleKey, strTitle);
    write(kColumnKey, m_strColumns);
    write(kLineKey, m_strLines);
    write(kMaxPageKey, m_strMaxPage);
    writeNumber(kUnitModeKey, kStoredUnitMode);
    writeLength(kHeightKey, m_strHeight);
    writeLength(kWidthKey, m_strWidth);
    writeLength(kGapKey, m_strGap);
    writeLength(kGapLRKey, m_strGapLR);
    writeLength(kTopKey, m_strTop);
    writeLength(kLeftKey, m_strLeft);
    writeNumber(kNoCutLineKey, m_bNoCutLine);
    writeNumber(kTransparentKey, m_bTransparent);
    // A title that never had crop marks keeps its section as it was.
    if (m_bCropMarks || profile.HasKey(strTitle, kCropMarks))
        writeNumber(kCropMarksKey, m_bCropMarks);
    // Only a change of mode: an inch-mode OK leaves the program's settings as they were.
    if (m_unit.IsCenti() != m_bOpenedCenti)
        SetCentiMode(m_unit.IsCenti());
    // Likewise a title that never had a back.
    m_strBackTitle = strBack;
    if (!strBack.isEmpty() || profile.HasKey(strTitle, kBackTitle))
        profile.WriteProfileString(strTitle, kBackTitle, strBack);
    if (m_bBackOffsetsChanged) {
        profile.WriteProfileInt(kOption, kBackTop, m_nBackTop);
        profile.WriteProfileInt(kOption, kBackLeft, m_nBackLeft);
    }
    EndDialog(IDOK);
}

CSheetValues COptionsDlg::GetSheetValues() const {
    // The other dialogs work in the stored unit.
    auto stored = [&](const QString& str) { return m_unit.StoredText(str); };
    return {m_strColumns,     m_strLines,         stored(m_strWidth), stored(m_strHeight),
            stored(m_strGap), stored(m_strGapLR), stored(m_strTop),   stored(m_strLeft)};
}

void COptionsDlg::SetSheetValues(const CSheetValues& values) {
    m_strColumns = values.strColumns;
    m_strLines = values.strLines;
    m_strWidth = m_unit.ShownText(values.strWidth);
    m_strHeight = m_unit.ShownText(values.strHeight);
    m_strGap = m_unit.ShownText(values.strGap);
    m_strGapLR = m_unit.ShownText(values.strGapLR);
    m_strTop = m_unit.ShownText(values.strTop);
    m_strLeft = m_unit.ShownText(values.strLeft);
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
    ShowMillimetres();
}

void COptionsDlg::OnAlignment() {
    UpdateData(true);
    CAlignmentDlg dlg(GetSafeHwnd());
    dlg.m_values = GetSheetValues();
    dlg.m_nBackLeft = m_nBackLeft;
    dlg.m_nBackTop = m_nBackTop;
    if (CWinApp* pApp = AfxGetApp()) {
        const QPageLayout layout = PrintableAreaLayout(pApp->GetPrinter());
        dlg.m_sizeArea = ExactPaintRectInches(layout).size();
        const QRectF rcPaper = layout.fullRect(QPageLayout::Inch);
        const QMarginsF margins = layout.margins(QPageLayout::Inch);
        auto units = [](double dInches) { return int(std::lround(dInches * 100)); };
        dlg.m_paper = {units(rcPaper.width()), units(rcPaper.height()), units(margins.left()),
                       units(margins.top())};
    }
    if (dlg.DoModal() != IDOK)
        return;
    SetSheetValues(dlg.m_values);
    UpdateData(false);
    ShowMillimetres();
    if (dlg.m_nBackLeft != m_nBackLeft || dlg.m_nBackTop != m_nBackTop) {
        m_nBackLeft = dlg.m_nBackLeft;
        m_nBackTop = dlg.m_nBackTop;
        m_bBackOffsetsChanged = true;
    }
}

int RunOptionsDialog(CZarvokView*) {
    // Whatever the dialog and those it opens write, OK or not, is one step.
    CEditStep step(LoadResString(IDS_STEP_OPTIONS));
    COptionsDlg dlg(nullptr);
    return dlg.DoModal();
}
