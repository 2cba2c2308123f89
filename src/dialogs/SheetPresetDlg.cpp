/*
 * Lets the user pick a ready-made card sheet and turns it into the layout values of a card design.
 * LoadSheetPresets reads the sheets from a JSON resource, the dialog lists them in that order, and
 * PresetUnits converts the chosen one from its own inches or millimetres into layout units. The
 * labels and OnOK both use PresetUnits, so what is shown is what is handed over in m_values. The
 * printer's margins in m_marginsMM have to be set before DoModal, as OnInitDialog already shows
 * them.
 */
#include "dialogs/SheetPresetDlg.h"

#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace {

// The list box's selection changed; the platform's list box reports double clicks only.
constexpr int kSelChange = 1;

// Lengths that come out of floating-point sums of decimal millimetres.
constexpr double kSlack = 1e-9;

// A unit is a hundredth of an inch: 25.4 / 100.
constexpr double kMillimetresPerUnit = 0.254;

QString Millimetres(double dMM) {
    return QString::number(dMM, 'f', 2);
}

} // namespace

// Takes plain decimals such as "1.", ".5" and " -2 ", and refuses an empty text, a lone ".", "1,5"
// and "1e3". On failure *pd is left as it was, so a caller can put a default there first.
bool ParseDecimal(const QString& str, double* pd) {
    // An input method types full-width digits, signs, points and blanks ("１．５", "－２"), and
    // some a minus sign for the hyphen.
    QString strText = str.normalized(QString::NormalizationForm_KC);
    // The normalization turns the full-width hyphen into "-" but leaves U+2212 as it is, so that
    // one is replaced by hand.
    strText.replace(QChar(0x2212), QLatin1Char('-'));
    static const QRegularExpression s_re(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (!s_re.match(strText).hasMatch())
        return false;
    bool bOk = false;
    const double d = strText.trimmed().toDouble(&bOk);
    // The pattern sets no limit on length, so several hundred digits get this far and are refused
    // as too large for a double.
    if (!bOk || !std::isfinite(d))
        return false;
    *pd = d;
    return true;
}

// Rounds instead of cutting off: 0.29 * 100 comes out just under 29 in a double, and a plain cast
// would give 28.
int CSheetPreset::ToUnits(double dLength) const {
    return bInch ? int(std::lround(dLength * 100)) : MillimetresToUnits(dLength);
}

// A resource that is missing or is not valid JSON gives an empty object and so an empty list,
// without an error.
std::vector<CSheetPreset> LoadSheetPresets() {
    std::vector<CSheetPreset> presets;
    const QJsonObject root =
        QJsonDocument::fromJson(LoadResData(QStringLiteral("sheets/presets.json"))).object();
    const QJsonArray entries = root.value(QStringLiteral("presets")).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject obj = entries[i].toObject();
        // A length that is missing or not a number becomes -1. With 0 it would pass the checks on
        // gaps and margins, where 0 is a valid value.
        const auto length = [&obj](const char* pszKey) { return obj.value(pszKey).toDouble(-1); };
        CSheetPreset preset;
        preset.strName = obj.value("name").toString();
        const QString strUnit = obj.value("unit").toString();
        preset.bInch = strUnit == QLatin1String("in");
        preset.dPaperWidth = length("paperWidth");
        preset.dPaperHeight = length("paperHeight");
        preset.nColumns = obj.value("columns").toInt(0);
        preset.nLines = obj.value("lines").toInt(0);
        preset.dCardWidth = length("cardWidth");
        preset.dCardHeight = length("cardHeight");
        preset.dGap = length("gap");
        preset.dGapLR = length("gapLR");
        preset.dLeft = length("left");
        preset.dTop = length("top");
        preset.bMarginsEditable = obj.value("marginsEditable").toBool(false);
        // The unit must be exactly "in" or "mm"; any other would otherwise be taken for
        // millimetres, since bInch is merely false.
        const bool bComplete =
            !preset.strName.isEmpty() && (preset.bInch || strUnit == QLatin1String("mm")) &&
            preset.dPaperWidth > 0 && preset.dPaperHeight > 0 && preset.nColumns > 0 &&
            preset.nLines > 0 && preset.dCardWidth > 0 && preset.dCardHeight > 0 &&
            preset.dGap >= 0 && preset.dGapLR >= 0 && preset.dLeft >= 0 && preset.dTop >= 0;
        // One bad entry is logged and left out, and the others still load.
        if (!bComplete) {
            qWarning("sheets/presets.json: entry %lld is incomplete", (long long)i);
            continue;
        }
        presets.push_back(preset);
    }
    return presets;
}

// A preset's margins count from the paper's edge, the layout's from the printer's margin, so that
// margin is taken off first. For an inch preset with left 0.75 and top 0.5 on a printer with
// margins of 6.35 mm (0.25 in), nLeft is 50 - 5 = 45 and nTop is 25 + 5 = 30.
CCardLayout PresetUnits(const CSheetPreset& preset, double dLeft, double dTop,
                        const QMarginsF& marginsMM) {
    CCardLayout units;
    units.nColumns = preset.nColumns;
    units.nLines = preset.nLines;
    units.nWidth = preset.ToUnits(preset.dCardWidth);
    units.nHeight = preset.ToUnits(preset.dCardHeight);
    units.nGap = preset.ToUnits(preset.dGap);
    units.nGapLR = preset.ToUnits(preset.dGapLR);
    // The sheet puts the first card 5 right of Left and 5 above -Top.
    units.nLeft = preset.ToUnits(dLeft - preset.FromMillimetres(marginsMM.left())) - 5;
    units.nTop = preset.ToUnits(dTop - preset.FromMillimetres(marginsMM.top())) + 5;
    return units;
}

CSheetPresetDlg::CSheetPresetDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_PRESET_LIST, kSelChange, &CSheetPresetDlg::OnSelChangeList);
    BindNotify(IDC_PRESET_LEFT, EN_CHANGE, &CSheetPresetDlg::OnChangeMargin);
    BindNotify(IDC_PRESET_TOP, EN_CHANGE, &CSheetPresetDlg::OnChangeMargin);
}

// The margins are exchanged as text, so a half-typed number stays as typed; ParseDecimal judges it
// later.
void CSheetPresetDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PRESET_LEFT, m_strLeftMargin);
    DDX_Text(pDX, IDC_PRESET_TOP, m_strTopMargin);
}

bool CSheetPresetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_presets = LoadSheetPresets();
    // Entries are added in the order of m_presets, which is what lets SelectedPreset use the list
    // index directly.
    if (CListBox* pList = GetListBox(IDC_PRESET_LIST)) {
        for (const CSheetPreset& preset : m_presets)
            pList->AddString(preset.strName);
        // Sends the list's signal through OnCommand, so that it reaches the handler bound in the
        // constructor like any other notification.
        QObject::connect(pList, &QListWidget::itemSelectionChanged, pList,
                         [this] { OnCommand(IDC_PRESET_LIST, kSelChange); });
    }
    // Until a preset is chosen there is no margin to edit; OnSelChangeList enables the fields.
    for (int nID : {IDC_PRESET_LEFT, IDC_PRESET_TOP}) {
        if (QWidget* pEdit = GetDlgItem(nID))
            pEdit->setEnabled(false);
    }
    QString strPrinter;
    // Margins that are all 0 count as unknown, and the label stays empty.
    if (!m_marginsMM.isNull())
        strPrinter =
            LoadResString(IDS_PRESET_PRINTER_MARGINS)
                .arg(QString::number(m_marginsMM.left()), QString::number(m_marginsMM.top()));
    SetDlgItemText(IDC_PRESET_PRINTER_MARGINS, strPrinter);
    UpdateValueLabels();
    return true;
}

// Null when nothing is selected, LB_ERR being negative. The pointer leads into m_presets and holds
// only as long as that vector is not changed.
const CSheetPreset* CSheetPresetDlg::SelectedPreset() const {
    const CListBox* pList = GetListBox(IDC_PRESET_LIST);
    const int nSel = pList ? pList->GetCurSel() : LB_ERR;
    if (nSel < 0 || nSel >= int(m_presets.size()))
        return nullptr;
    return &m_presets[size_t(nSel)];
}

void CSheetPresetDlg::OnSelChangeList() {
    const CSheetPreset* pPreset = SelectedPreset();
    if (pPreset) {
        // A new selection replaces margins typed for the previous preset, since those may be in
        // the other unit.
        m_strLeftMargin = QString::number(pPreset->dLeft);
        m_strTopMargin = QString::number(pPreset->dTop);
        UpdateData(false);
        const QString strUnit =
            LoadResString(pPreset->bInch ? IDS_PRESET_UNIT_INCH : IDS_PRESET_UNIT_MM);
        SetDlgItemText(IDC_PRESET_LEFT_UNIT, strUnit);
        SetDlgItemText(IDC_PRESET_TOP_UNIT, strUnit);
    }
    // Presets with fixed margins show them in disabled fields.
    for (int nID : {IDC_PRESET_LEFT, IDC_PRESET_TOP}) {
        if (QWidget* pEdit = GetDlgItem(nID))
            pEdit->setEnabled(pPreset && pPreset->bMarginsEditable);
    }
    UpdateValueLabels();
}

void CSheetPresetDlg::OnChangeMargin() {
    // Brings the typed text into the members first, because UpdateValueLabels reads those and not
    // the controls.
    UpdateData(true);
    UpdateValueLabels();
}

// Fills the value labels from the selected preset and the margin texts; without a preset it clears
// them and puts the prompt in the first one.
void CSheetPresetDlg::UpdateValueLabels() {
    const int kLabels[] = {IDC_PRESET_WIDTH,      IDC_PRESET_HEIGHT,   IDC_PRESET_GAP,
                           IDC_PRESET_GAP_LR,     IDC_PRESET_COLUMNS,  IDC_PRESET_LINES,
                           IDC_PRESET_LEFT_VALUE, IDC_PRESET_TOP_VALUE};
    const CSheetPreset* pPreset = SelectedPreset();
    if (!pPreset) {
        for (int nID : kLabels)
            SetDlgItemText(nID, QString());
        SetDlgItemText(IDC_PRESET_WIDTH, LoadResString(IDS_PRESET_CHOOSE));
        return;
    }
    const CSheetPreset& preset = *pPreset;
    double dLeft = preset.dLeft;
    double dTop = preset.dTop;
    bool bLeft = true;
    bool bTop = true;
    if (preset.bMarginsEditable) {
        // A negative number parses and overwrites dLeft, so bLeft and not the value decides
        // whether the margin's line is shown.
        bLeft = ParseDecimal(m_strLeftMargin, &dLeft) && dLeft >= 0;
        bTop = ParseDecimal(m_strTopMargin, &dTop) && dTop >= 0;
    }
    const CCardLayout units = PresetUnits(preset, dLeft, dTop, m_marginsMM);
    const QString strUnit = LoadResString(preset.bInch ? IDS_PRESET_UNIT_INCH : IDS_PRESET_UNIT_MM);
    const auto length = [&strUnit](double d) { return QString::number(d) + strUnit; };
    // The callers work out the millimetres from the rounded units, so the label gives the size the
    // layout really holds: 358 units show as 90.93 mm.
    const auto line = [&](int nID, int nIDS, double dLength, int nUnits, double dMM) {
        SetDlgItemText(nID, LoadResString(nIDS).arg(length(dLength), QString::number(nUnits),
                                                    Millimetres(dMM)));
    };
    line(IDC_PRESET_WIDTH, IDS_PRESET_WIDTH, preset.dCardWidth, units.nWidth,
         units.nWidth * kMillimetresPerUnit);
    line(IDC_PRESET_HEIGHT, IDS_PRESET_HEIGHT, preset.dCardHeight, units.nHeight,
         units.nHeight * kMillimetresPerUnit);
    line(IDC_PRESET_GAP, IDS_PRESET_GAP, preset.dGap, units.nGap, units.nGap * kMillimetresPerUnit);
    line(IDC_PRESET_GAP_LR, IDS_PRESET_GAP_LR, preset.dGapLR, units.nGapLR,
         units.nGapLR * kMillimetresPerUnit);
    SetDlgItemText(IDC_PRESET_COLUMNS,
                   LoadResString(IDS_PRESET_COLUMNS).arg(QString::number(preset.nColumns)));
    SetDlgItemText(IDC_PRESET_LINES,
                   LoadResString(IDS_PRESET_LINES).arg(QString::number(preset.nLines)));
    // In brackets where the card's edge lands, from the paper's edge, to compare with the margin.
    if (bLeft)
        line(IDC_PRESET_LEFT_VALUE, IDS_PRESET_LEFT, dLeft, units.nLeft,
             m_marginsMM.left() + (units.nLeft + 5) * kMillimetresPerUnit);
    else
        SetDlgItemText(IDC_PRESET_LEFT_VALUE, LoadResString(IDS_PRESET_NO_LEFT));
    // Takes back the 5 added in PresetUnits: nTop 30 with a printer margin of 6.35 mm gives 6.35 +
    // 25 * 0.254 = 12.70 mm from the paper's edge.
    if (bTop)
        line(IDC_PRESET_TOP_VALUE, IDS_PRESET_TOP, dTop, units.nTop,
             m_marginsMM.top() + (units.nTop - 5) * kMillimetresPerUnit);
    else
        SetDlgItemText(IDC_PRESET_TOP_VALUE, LoadResString(IDS_PRESET_NO_TOP));
}

// Returns 0 when the cards fit, or else the string ID of the first problem, with *pnIDC naming the
// field it belongs to. *pdLeft and *pdTop receive the margins in the preset's unit, typed or
// fixed; they are fit for use only when the result is 0.
int CSheetPresetDlg::CheckMargins(const CSheetPreset& preset, double* pdLeft, double* pdTop,
                                  int* pnIDC) const {
    *pdLeft = preset.dLeft;
    *pdTop = preset.dTop;
    if (preset.bMarginsEditable) {
        const struct {
            const QString& strText;
            double* pd;
            int nIDC;
        } kFields[] = {
            {m_strLeftMargin, pdLeft, IDC_PRESET_LEFT},
            {m_strTopMargin, pdTop, IDC_PRESET_TOP},
        };
        for (const auto& field : kFields) {
            *pnIDC = field.nIDC;
            // An empty field gets a message of its own, so it is tested before the parser would
            // refuse it as a bad number.
            if (field.strText.trimmed().isEmpty())
                return IDS_PRESET_NO_MARGIN;
            if (!ParseDecimal(field.strText, field.pd) || *field.pd < 0)
                return IDS_PRESET_BAD_MARGIN;
        }
    }
    *pnIDC = IDC_PRESET_LEFT;
    // There is one gap fewer than there are columns. Two 91 mm cards without a gap from a left
    // margin of 14 mm end at 196 mm, within paper 210 mm wide.
    const double dRight =
        *pdLeft + preset.nColumns * preset.dCardWidth + (preset.nColumns - 1) * preset.dGapLR;
    // The slack lets a sheet that fills its paper exactly pass when the sum comes out a hair too
    // large, as 0.1 + 0.2 does against 0.3.
    if (dRight > preset.dPaperWidth + kSlack)
        return IDS_PRESET_TOO_WIDE;
    if (*pdLeft < preset.FromMillimetres(m_marginsMM.left()) - kSlack)
        return IDS_PRESET_UNPRINTABLE;
    *pnIDC = IDC_PRESET_TOP;
    const double dBottom =
        *pdTop + preset.nLines * preset.dCardHeight + (preset.nLines - 1) * preset.dGap;
    if (dBottom > preset.dPaperHeight + kSlack)
        return IDS_PRESET_TOO_HIGH;
    // The top margin may not be smaller than the printer's own, or the first line of cards would
    // begin where the printer cannot print.
    if (*pdTop < preset.FromMillimetres(m_marginsMM.top()) - kSlack)
        return IDS_PRESET_UNPRINTABLE;
    return 0;
}

void CSheetPresetDlg::OnOK() {
    // CheckMargins reads the margin members, so they have to match the fields first.
    UpdateData(true);
    const CSheetPreset* pPreset = SelectedPreset();
    if (!pPreset) {
        CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_PRESET_NONE_SELECTED),
                          CMessageBox::Beep);
        if (QWidget* pList = GetDlgItem(IDC_PRESET_LIST))
            pList->setFocus();
        return;
    }
    double dLeft = 0;
    double dTop = 0;
    int nIDC = IDC_PRESET_LIST;
    if (const int nIDS = CheckMargins(*pPreset, &dLeft, &dTop, &nIDC)) {
        CMessageBox::Show(GetSafeHwnd(), LoadResString(nIDS), CMessageBox::Beep);
        // With a fixed-margin preset the field is disabled, and the focus stays where it is.
        if (auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(nIDC)); pEdit && pEdit->isEnabled()) {
            pEdit->setFocus();
            pEdit->selectAll();
        }
        return;
    }
    // A layout for another paper is the user's to choose, but not without a word.
    const QSizeF presetMM = pPreset->bInch
                                ? QSizeF(pPreset->dPaperWidth * 25.4, pPreset->dPaperHeight * 25.4)
                                : QSizeF(pPreset->dPaperWidth, pPreset->dPaperHeight);
    // Allows for rounded paper sizes: 215.9 mm and 216 mm count as the same width.
    constexpr double kPaperSlackMM = 1;
    const auto paperMM = [](double dMM) { return QString::number(std::round(dMM * 10) / 10); };
    // Skipped when the current paper's size is empty. Width is compared with width, so the same
    // paper turned sideways counts as another. After the message the preset is still applied.
    if (!m_paperMM.isEmpty() && (std::fabs(presetMM.width() - m_paperMM.width()) > kPaperSlackMM ||
                                 std::fabs(presetMM.height() - m_paperMM.height()) > kPaperSlackMM))
        CMessageBox::Show(GetSafeHwnd(),
                          LoadResString(IDS_PRESET_OTHER_PAPER)
                              .arg(paperMM(presetMM.width()), paperMM(presetMM.height()),
                                   paperMM(m_paperMM.width()), paperMM(m_paperMM.height())),
                          CMessageBox::Beep);
    // Reached only after every check has passed, so a refused margin leaves m_values as it was.
    const CCardLayout units = PresetUnits(*pPreset, dLeft, dTop, m_marginsMM);
    m_values.strColumns = QString::number(units.nColumns);
    m_values.strLines = QString::number(units.nLines);
    m_values.strWidth = QString::number(units.nWidth);
    m_values.strHeight = QString::number(units.nHeight);
    m_values.strGap = QString::number(units.nGap);
    m_values.strGapLR = QString::number(units.nGapLR);
    m_values.strLeft = QString::number(units.nLeft);
    m_values.strTop = QString::number(units.nTop);
    EndDialog(IDOK);
}
