/*
 * Lets the user pick a font, and with CF_EFFECTS also strikeout, underline and colour, starting
 * from a LOGFONT. DoModal takes the answer from a hook if one is set, otherwise from a modal
 * CFontDialogWnd, and stores it only when the user accepts. The window remembers the font it
 * started with, and GetChoice lays just the changed settings over it, so untouched fields come
 * back exactly as given. Edits and list choices end in UpdateSample, which enables OK and redraws
 * the sample from the same GetChoice that DoModal reads.
 */
#include "platform/FontDialog.h"

#include "gdi/FontMapper.h"
#include "platform/Dialog.h"
#include "platform/FrameworkIds.h"
#include "res/Resource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace {

// Windows refuses larger sizes; lfHeight stays well inside 16 bits.
constexpr double kMaxPoints = 1638;
// Heights are counted at 96 units to the inch whatever the screen's resolution, so a point size
// gives the same lfHeight everywhere.
constexpr int kProfileDpi = 96;

// One hook for the whole process, built on first use so that it can be set at any time, even
// during static initialization.
CFontDialog::Hook& TheHook() {
    static CFontDialog::Hook s_fn;
    return s_fn;
}

// The font offered when the caller passes none. Its height of -13 is what HeightFromPoints gives
// for 10 points.
LOGFONT DefaultLogFont() {
    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.lfFaceName = QStringLiteral("IPAGothic");
    return lf;
}

// Indexed by style: 2 for bold plus 1 for italic. The row in the style list is used as the style
// itself, so the order must not change.
const char* const kStyleNames[] = {"標準", "斜体", "太字", "太字 斜体"};

// Runs parallel to CFontDialogWnd::s_basicColors: entry 9 names RGB(255, 0, 0) there. Reorder both
// together.
const char* const kColorNames[16] = {"黒",   "栗色", "緑",   "オリーブ", "紺",   "紫",
                                     "青緑", "灰色", "銀色", "赤",       "黄緑", "黄",
                                     "青",   "赤紫", "水色", "白"};

// The fallback a face's Japanese text is drawn in follows these bits: a fixed-pitch face gets the
// gothic, a serif one the mincho, any other the proportional gothic.
BYTE PitchAndFamily(const QString& strFamily) {
    // Tested first, so a fixed-pitch mincho still counts as FF_MODERN.
    if (QFontDatabase::isFixedPitch(strFamily))
        return FIXED_PITCH | FF_MODERN;
    const QString str = strFamily.toCaseFolded();
    // A name with "sans" in it, such as "MS Sans Serif", must not pass as a serif face merely
    // because it contains "serif".
    const bool bSerif =
        (str.contains(QLatin1String("serif")) && !str.contains(QLatin1String("sans"))) ||
        str.contains(QLatin1String("roman")) || str.contains(QLatin1String("mincho")) ||
        str.contains(QStringLiteral("明朝"));
    return VARIABLE_PITCH | (bSerif ? FF_ROMAN : FF_SWISS);
}

QIcon Swatch(COLORREF color) {
    QPixmap pixmap(24, 14);
    pixmap.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // One less each way, because a one-pixel outline covers an extra pixel to the right and below.
    // The outline keeps a white swatch visible on a white list.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

} // namespace

const COLORREF CFontDialogWnd::s_basicColors[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

const double CFontDialogWnd::s_listSizes[17] = {8,  9,  10, 10.5, 11, 12, 14, 16, 18,
                                                20, 22, 24, 26,   28, 36, 48, 72};

// A null plfInitial selects the default font. The choice starts equal to the initial values and
// keeps them if the dialog is cancelled.
CFontDialog::CFontDialog(const LOGFONT* plfInitial, unsigned nFlags, COLORREF clrInit,
                         QWidget* pParentWnd)
    : m_nFlags(nFlags), m_pParentWnd(pParentWnd) {
    m_init.lf = plfInitial ? *plfInitial : DefaultLogFont();
    m_init.color = clrInit;
    m_choice = m_init;
}

// An empty optional, from the hook or from a window that was not accepted, means cancel and leaves
// m_choice alone.
int CFontDialog::DoModal() {
    std::optional<CFontChoice> chosen;
    if (TheHook()) {
        chosen = TheHook()(m_init.lf, m_init.color, m_nFlags);
    } else {
        // Without a parent the active window owns the dialog, as the main window would.
        CFontDialogWnd wnd(m_init.lf, m_init.color, m_nFlags,
                           m_pParentWnd ? m_pParentWnd : QApplication::activeWindow());
        if (wnd.exec() == QDialog::Accepted)
            chosen = wnd.GetChoice();
    }
    if (!chosen)
        return IDCANCEL;
    m_choice = *chosen;
    return IDOK;
}

// Setting an empty hook brings the real window back.
void CFontDialog::SetHook(Hook fn) {
    TheHook() = std::move(fn);
}

// The result is negative, which in a LOGFONT means the height of the characters rather than of the
// cell. 360 is half the divisor and rounds to nearest: 11 points are 110 tenths, (110 * 96 + 360)
// / 720 = 15, so -15. The largest size accepted, 1638 points, gives -2184.
int CFontDialog::HeightFromPoints(double dPoints) {
    // In tenths of a point, rounded as MulDiv rounds.
    const long long nTenths = std::llround(dPoints * 10);
    return -int((nTenths * kProfileDpi + 360) / 720);
}

// The way back, in tenths of a point: an em of 13 is 97.5 tenths, rounded to 9.8 points, which
// FormatPoints then shows as "10".
double CFontDialog::PointsFromHeight(const LOGFONT& lf) {
    const double dEm = FontMapper::ReferenceScale(lf) * FontMapper::kReferencePixelSize;
    return std::round(dEm * 720 / kProfileDpi) / 10;
}

CFontDialogWnd::CFontDialogWnd(const LOGFONT& lfInit, COLORREF clrInit, unsigned nFlags,
                               QWidget* pParent)
    : QDialog(pParent), m_lfInit(lfInit), m_clrInit(clrInit), m_bEffects(nFlags & CF_EFFECTS) {
    setWindowTitle(QStringLiteral("フォント"));
    // Weights from 600 up show as bold. A weight of 700 with italic gives 2 + 1 = 3, the last row
    // of the style list.
    const bool bBold = lfInit.lfWeight >= 600;
    m_eInitStyle = EStyle((bBold ? 2 : 0) + (lfInit.lfItalic ? 1 : 0));
    // Kept as text, because an unchanged size is recognized by comparing the edit with this
    // string.
    m_strInitSize = FormatPoints(CFontDialog::PointsFromHeight(lfInit));

    auto* pGrid = new QGridLayout(this);
    // Builds one column of label, edit and list, and hands the two widgets back through the
    // pointers. The list's object name is the edit's with "List" added, as in "face" and
    // "faceList".
    const auto addColumn = [&](int nColumn, const QString& strLabel, const char* pszName,
                               QLineEdit** ppEdit, QListWidget** ppList) {
        *ppEdit = new QLineEdit(this);
        *ppList = new QListWidget(this);
        (*ppEdit)->setObjectName(QString::fromLatin1(pszName));
        (*ppList)->setObjectName(QString::fromLatin1(pszName) + QStringLiteral("List"));
        auto* pLabel = new QLabel(strLabel, this);
        pLabel->setBuddy(*ppEdit);
        // The edit is named by its label; the list under it, which has none, after it.
        QString strName = strLabel;
        // Drops the mnemonic and the closing colon: "サイズ(&S):" becomes "サイズ".
        strName.remove(QRegularExpression(QStringLiteral("\\(&.\\)|:$")));
        (*ppList)->setAccessibleName(LoadResString(IDS_FONT_LIST_NAME).arg(strName));
        pGrid->addWidget(pLabel, 0, nColumn);
        pGrid->addWidget(*ppEdit, 1, nColumn);
        pGrid->addWidget(*ppList, 2, nColumn);
    };
    addColumn(0, QStringLiteral("フォント名(&F):"), "face", &m_pFace, &m_pFaceList);
    addColumn(1, QStringLiteral("スタイル(&Y):"), "style", &m_pStyle, &m_pStyleList);
    addColumn(2, QStringLiteral("サイズ(&S):"), "size", &m_pSize, &m_pSizeList);
    pGrid->setColumnStretch(0, 3);
    pGrid->setColumnStretch(1, 2);
    pGrid->setColumnStretch(2, 1);
    // The style can be picked from its list but not typed, so GetChoice can rely on the list's
    // row.
    m_pStyle->setReadOnly(true);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("ok"));
    m_pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    pCancel->setObjectName(QStringLiteral("cancel"));
    auto* pButtons = new QVBoxLayout;
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(pCancel);
    pButtons->addStretch();
    pGrid->addLayout(pButtons, 1, 3, 2, 1);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pEffects = new QGroupBox(QStringLiteral("文字飾り"), this);
    pEffects->setObjectName(QStringLiteral("effects"));
    auto* pEffectsLayout = new QGridLayout(pEffects);
    m_pStrikeOut = new QCheckBox(QStringLiteral("取り消し線(&K)"), pEffects);
    m_pStrikeOut->setObjectName(QStringLiteral("strikeout"));
    m_pUnderline = new QCheckBox(QStringLiteral("下線(&U)"), pEffects);
    m_pUnderline->setObjectName(QStringLiteral("underline"));
    m_pColor = new QComboBox(pEffects);
    m_pColor->setObjectName(QStringLiteral("color"));
    auto* pColorLabel = new QLabel(QStringLiteral("色(&C):"), pEffects);
    pColorLabel->setBuddy(m_pColor);
    pEffectsLayout->addWidget(m_pStrikeOut, 0, 0, 1, 2);
    pEffectsLayout->addWidget(m_pUnderline, 1, 0, 1, 2);
    pEffectsLayout->addWidget(pColorLabel, 2, 0);
    pEffectsLayout->addWidget(m_pColor, 2, 1);
    pGrid->addWidget(pEffects, 3, 0);
    // The boxes and the colour list exist even when hidden, since the code below fills and
    // connects them regardless; GetChoice ignores them in that case.
    pEffects->setVisible(m_bEffects);

    auto* pSampleBox = new QGroupBox(QStringLiteral("サンプル"), this);
    auto* pSampleLayout = new QVBoxLayout(pSampleBox);
    m_pSample = new QLabel(QStringLiteral("Aaあぁアァ亜宇"), pSampleBox);
    m_pSample->setObjectName(QStringLiteral("sample"));
    m_pSample->setAlignment(Qt::AlignCenter);
    m_pSample->setMinimumSize(160, 60);
    pSampleLayout->addWidget(m_pSample);
    pGrid->addWidget(pSampleBox, 3, 1, 1, 3);

    // The lists are filled and the starting values set before the signals are connected, so none
    // of this runs the handlers.
    const QStringList families = QFontDatabase::families();
    m_pFaceList->addItems(families);
    for (const char* pszStyle : kStyleNames)
        m_pStyleList->addItem(QString::fromUtf8(pszStyle));
    for (double dSize : s_listSizes)
        m_pSizeList->addItem(FormatPoints(dSize));
    for (int i = 0; i < 16; ++i)
        m_pColor->addItem(Swatch(s_basicColors[i]), QString::fromUtf8(kColorNames[i]),
                          uint(s_basicColors[i]));
    // A colour outside the sixteen gets an entry of its own. Otherwise the lookup for the current
    // index would find nothing, and GetChoice would read no colour.
    if (m_pColor->findData(uint(clrInit)) < 0)
        m_pColor->addItem(Swatch(clrInit), QStringLiteral("カスタム"), uint(clrInit));

    // The edit shows the name as the caller gave it. GetChoice compares with that name, so showing
    // the listed one would look like a change.
    m_pFace->setText(lfInit.lfFaceName);
    // The list names faces as the locale does: "IPAMincho" is listed as "IPA明朝" under ja_JP.
    const QString strListed = FontMapper::InstalledFamily(lfInit.lfFaceName);
    SelectMatching(m_pFaceList, strListed.isEmpty() ? lfInit.lfFaceName : strListed);
    m_pStyleList->setCurrentRow(m_eInitStyle);
    m_pStyle->setText(m_pStyleList->currentItem()->text());
    m_pSize->setText(m_strInitSize);
    SelectMatching(m_pSizeList, m_strInitSize);
    m_pStrikeOut->setChecked(lfInit.lfStrikeOut != 0);
    m_pUnderline->setChecked(lfInit.lfUnderline != 0);
    m_pColor->setCurrentIndex(m_pColor->findData(uint(clrInit)));

    // textEdited reports typing but not setText, so a choice in a list can write to its edit
    // without starting a new search of the list.
    connect(m_pFace, &QLineEdit::textEdited, this, &CFontDialogWnd::OnFaceEdited);
    connect(m_pSize, &QLineEdit::textEdited, this, &CFontDialogWnd::OnSizeEdited);
    // Choices in the lists, by the user only: the lists follow the edits without writing back.
    for (const auto& pair : {std::pair{m_pFaceList, m_pFace}, std::pair{m_pSizeList, m_pSize}}) {
        // Copied to a local because the lambda outlives the pair of this loop.
        QLineEdit* pEdit = pair.second;
        connect(pair.first, &QListWidget::currentItemChanged, this,
                [this, pEdit](QListWidgetItem* pItem) {
                    // The item is null when the list loses its current entry; the edit then keeps
                    // its text.
                    if (pItem)
                        pEdit->setText(pItem->text());
                    UpdateSample();
                });
    }
    connect(m_pStyleList, &QListWidget::currentRowChanged, this, [this](int nRow) {
        if (nRow >= 0)
            m_pStyle->setText(m_pStyleList->item(nRow)->text());
        UpdateSample();
    });
    for (QCheckBox* pBox : {m_pStrikeOut, m_pUnderline})
        connect(pBox, &QCheckBox::toggled, this, &CFontDialogWnd::UpdateSample);
    connect(m_pColor, &QComboBox::currentIndexChanged, this, &CFontDialogWnd::UpdateSample);
    // Brings the OK button and the sample into line with the starting values, which raised no
    // signals here.
    UpdateSample();
}

// Works in tenths: 10.5 is 105 and gives "10.5", while 9.8 is 98 and gives (98 + 5) / 10 = "10".
QString CFontDialogWnd::FormatPoints(double dPoints) {
    // Whole points, except the half points that Japanese sizes use (10.5).
    const long long nTenths = std::llround(dPoints * 10);
    if (nTenths % 10 == 5)
        return QString::number(nTenths / 10) + QStringLiteral(".5");
    return QString::number((nTenths + 5) / 10);
}

// Accepts 1 to kMaxPoints; on failure *pdPoints is not written.
bool CFontDialogWnd::ParseSize(double* pdPoints) const {
    // Full-width digits as an input method gives them count too.
    const QString str = m_pSize->text().normalized(QString::NormalizationForm_KC).trimmed();
    bool bOk = false;
    const double d = str.toDouble(&bOk);
    if (!bOk || !(d >= 1 && d <= kMaxPoints))
        return false;
    *pdPoints = d;
    return true;
}

// The starting size passes unparsed, so a font whose own size lies outside the accepted range can
// still be confirmed while its size is left alone.
bool CFontDialogWnd::IsChoiceValid() const {
    double dPoints = 0;
    return !m_pFace->text().trimmed().isEmpty() &&
           (m_pSize->text() == m_strInitSize || ParseSize(&dPoints));
}

// Starts from the initial font and overwrites what the user changed. This matters where the dialog
// shows less than the LOGFONT holds: a weight of 500 appears as regular, yet stays 500 unless
// another style is picked. Also called for each sample, so it must not alter the window.
CFontChoice CFontDialogWnd::GetChoice() const {
    CFontChoice choice;
    choice.lf = m_lfInit;
    choice.color = m_clrInit;
    LOGFONT& lf = choice.lf;
    const QString strFace = m_pFace->text().trimmed();
    if (strFace != m_lfInit.lfFaceName && !strFace.isEmpty()) {
        lf.lfFaceName = strFace;
        // An installed face brings its own character set and pitch; a typed unknown name keeps
        // those it replaces.
        const QString strListed = FontMapper::InstalledFamily(strFace);
        if (!strListed.isEmpty()) {
            const bool bJapanese =
                QFontDatabase::writingSystems(strListed).contains(QFontDatabase::Japanese);
            lf.lfCharSet = bJapanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
            lf.lfPitchAndFamily = PitchAndFamily(strListed);
        }
    }
    const int nStyle = m_pStyleList->currentRow();
    // Moving to another style and back counts as no change, so the original weight survives.
    if (nStyle >= 0 && nStyle != m_eInitStyle) {
        lf.lfWeight = nStyle >= Bold ? 700 : 400;
        lf.lfItalic = (nStyle == Italic || nStyle == BoldItalic) ? 1 : 0;
    }
    double dPoints = 0;
    // A size that does not parse leaves the initial height in place. The cast cannot overflow,
    // since ParseSize caps the size.
    if (m_pSize->text() != m_strInitSize && ParseSize(&dPoints))
        lf.lfHeight = std::int16_t(CFontDialog::HeightFromPoints(dPoints));
    if (m_bEffects) {
        // The flag is rewritten only if its on or off state differs, which keeps a nonzero value
        // other than 1 as it came.
        if (m_pStrikeOut->isChecked() != (m_lfInit.lfStrikeOut != 0))
            lf.lfStrikeOut = m_pStrikeOut->isChecked() ? 1 : 0;
        if (m_pUnderline->isChecked() != (m_lfInit.lfUnderline != 0))
            lf.lfUnderline = m_pUnderline->isChecked() ? 1 : 0;
        choice.color = COLORREF(m_pColor->currentData().toUInt());
    }
    return choice;
}

// Makes the list follow an edit. The current entry is cleared first, so text that matches nothing
// leaves nothing selected. Case is ignored and the first match wins: typing "1" as a size selects
// "10". Signals are blocked because the list's handler would otherwise overwrite what the user is
// typing with the full entry.
void CFontDialogWnd::SelectMatching(QListWidget* pList, const QString& str) {
    // The first entry that starts with the text, as the system dialog follows typing.
    const QSignalBlocker blocker(pList);
    pList->clearSelection();
    pList->setCurrentItem(nullptr);
    // Every entry starts with the empty string, so without this an emptied edit would select the
    // first one.
    if (str.isEmpty())
        return;
    for (int i = 0; i < pList->count(); ++i) {
        if (pList->item(i)->text().startsWith(str, Qt::CaseInsensitive)) {
            pList->setCurrentRow(i);
            pList->scrollToItem(pList->item(i));
            return;
        }
    }
}

void CFontDialogWnd::OnFaceEdited(const QString& str) {
    SelectMatching(m_pFaceList, str.trimmed());
    UpdateSample();
}

void CFontDialogWnd::OnSizeEdited(const QString& str) {
    SelectMatching(m_pSizeList, str.trimmed());
    UpdateSample();
}

// Runs after each change. While the input is invalid OK is disabled and the sample keeps the last
// valid font, so a half-typed size does not disturb it.
void CFontDialogWnd::UpdateSample() {
    const bool bValid = IsChoiceValid();
    m_pOk->setEnabled(bValid);
    if (!bValid)
        return;
    const CFontChoice choice = GetChoice();
    // At the size the card shows: lfHeight is drawn in hundredths of an inch.
    m_pSample->setFont(FontMapper::MakeFont(choice.lf, logicalDpiY() / 100.0));
    // Changes a copy of the label's palette, so that its other colours stay. Without CF_EFFECTS
    // the text takes the caller's initial colour.
    QPalette palette = m_pSample->palette();
    palette.setColor(QPalette::WindowText, QColor(GetRValue(choice.color), GetGValue(choice.color),
                                                  GetBValue(choice.color)));
    m_pSample->setPalette(palette);
}
