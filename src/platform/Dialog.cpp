#include "platform/Dialog.h"

#include "platform/EditLimit.h"
#include "platform/FrameworkIds.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "res/Resource.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtMath>

namespace {

// A label's text as it is read: without the mnemonic marks.
QString PlainText(QString str) {
    return str.remove(QChar(0x1E)).remove(QChar(0x1F)).remove(u'&');
}

// The name a screen reader gives a field without text of its own: the label on its row just to
// its left, else the nearest label above it over its width, else the group box around it.
QString LabelOf(const CDialogTemplate& tmpl, const CDialogItemTemplate& field) {
    const QRect rc = field.rcDlu;
    const CDialogItemTemplate* pLeft = nullptr;
    const CDialogItemTemplate* pAbove = nullptr;
    for (const CDialogItemTemplate& label : tmpl.items) {
        if (label.eKind != EControlKind::Static || label.strText.isEmpty())
            continue;
        const QRect rcLabel = label.rcDlu;
        const bool bSameRow = rcLabel.top() < rc.bottom() && rcLabel.bottom() > rc.top();
        // Just to the left: ends within a few units of the field.
        if (bSameRow && rcLabel.left() < rc.left() && rcLabel.right() <= rc.left() + 2 &&
            rcLabel.right() >= rc.left() - 14) {
            if (!pLeft || rcLabel.right() > pLeft->rcDlu.right())
                pLeft = &label;
        } else if (rcLabel.bottom() <= rc.top() + 2 && rcLabel.right() > rc.left() &&
                   rcLabel.left() < rc.right()) {
            if (!pAbove || rcLabel.bottom() > pAbove->rcDlu.bottom())
                pAbove = &label;
        }
    }
    const CDialogItemTemplate* pLabel = pLeft ? pLeft : pAbove;
    // A field alone in a group box is named by the box.
    if (!pLabel) {
        for (const CDialogItemTemplate& group : tmpl.items) {
            if (group.eKind == EControlKind::GroupBox && group.rcDlu.contains(rc) &&
                (!pLabel || pLabel->rcDlu.contains(group.rcDlu)))
                pLabel = &group;
        }
    }
    return pLabel ? PlainText(pLabel->strText) : QString();
}

// The title of the innermost group box around the control, or nothing.
QString GroupOf(const CDialogTemplate& tmpl, const CDialogItemTemplate& ctrl) {
    const CDialogItemTemplate* pGroup = nullptr;
    for (const CDialogItemTemplate& group : tmpl.items) {
        if (group.eKind == EControlKind::GroupBox && &group != &ctrl && !group.strText.isEmpty() &&
            group.rcDlu.contains(ctrl.rcDlu) && (!pGroup || pGroup->rcDlu.contains(group.rcDlu)))
            pGroup = &group;
    }
    return pGroup ? PlainText(pGroup->strText) : QString();
}

// The property of a control that its group box's title names it along with its own text.
const char kGroupProperty[] = "zarvokGroup";

// A control's name and its group's, as a screen reader should read them: the group boxes are
// drawn behind the controls, not around them, so nothing else tells which group a field is in.
QString WithGroup(const QString& strGroup, const QString& strName) {
    if (strGroup.isEmpty() || strName.isEmpty() || strName == strGroup)
        return strName;
    return strGroup + u' ' + strName;
}

// The Japanese system font that templates name as "system": a gothic face whose full-width
// characters are one em and half-width ones half an em, with a 16-pixel em whatever point size
// the template gives, as the system font has.
constexpr int kSystemFontPixels = 16;

// One hook serves all dialogs. As a function-local static it is constructed on first use, whatever
// the order in which other globals are set up.
CDialog::ModalHook& TheModalHook() {
    static CDialog::ModalHook s_fn;
    return s_fn;
}

QFont DialogFont(const QString& strFace, int nPointSize) {
    if (strFace.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0) {
        QFont font(QStringLiteral("IPAGothic"));
        font.setPixelSize(kSystemFontPixels);
        return font;
    }
    QFont font(strFace);
    font.setPointSize(nPointSize);
    return font;
}

// Dialog base units as Windows takes them from the dialog font: x the mean width of the Latin
// letters, rounded; y the height of a line as the labels lay it out (ascent plus descent, rounded
// up), so that a label 8 units high holds one line.
QSize BaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int nWidth = fm.horizontalAdvance(
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // The first division gives twice the mean width, as there are 52 letters, and adding one
    // before halving rounds it. A total of 390 gives 15, then 16 / 2 = 8 for a mean of 7.5.
    return QSize((nWidth / 26 + 1) / 2, qCeil(QFontMetricsF(font).height()));
}

// n * nNumerator / nDenominator rounded half away from zero, as MulDiv does.
int MulDiv(int n, int nNumerator, int nDenominator) {
    // The product is taken in 64 bits so that it cannot overflow. The half is added or subtracted
    // by sign, because integer division cuts towards zero: 10 / 4 gives 12 / 4 = 3 and -10 / 4
    // gives -3. The denominator must be positive.
    const long long nProduct = (long long)n * nNumerator;
    const long long nHalf = nDenominator / 2;
    return int(nProduct >= 0 ? (nProduct + nHalf) / nDenominator
                             : (nProduct - nHalf) / nDenominator);
}

} // namespace

// The dialog's top-level window: turns Esc and the close button into IDCANCEL and keeps a
// top-right placement once its frame is known.
class CDialogWindow : public QDialog {
public:
    CDialogWindow(CDialog* pOwner, QWidget* pParent, Qt::WindowFlags flags)
        : QDialog(pParent, flags), m_pOwner(pOwner) {}
    // Destroyed with its parent window, not through the dialog: the dialog learns it as from
    // DestroyWindow.
    ~CDialogWindow() override {
        // DestroyWindowNow clears m_pOwner beforehand, so a window that the dialog itself destroys
        // reports nothing back.
        if (CDialog* pOwner = m_pOwner) {
            m_pOwner = nullptr;
            pOwner->OnWindowGone();
        }
    }

    void PlaceTopRight() {
        // Uses x + width because QRect::right() is one less. On a screen 1920 wide starting at 0,
        // a frame of 400 goes to x = 1520.
        const QRect rcScreen = screen()->geometry();
        move(rcScreen.x() + rcScreen.width() - frameGeometry().width(), rcScreen.y());
    }

    CDialog* m_pOwner;
    bool m_bTopRight = false;

protected:
    // QDialog calls this for Esc. The base version is not called, so the window stays up unless
    // the handler or OnCancel ends the dialog.
    void reject() override {
        if (m_pOwner)
            m_pOwner->OnCommand(IDCANCEL, BN_CLICKED);
    }
    void closeEvent(QCloseEvent* pEvent) override {
        // Ignoring the event keeps Qt from closing the window itself; whether it goes is up to the
        // IDCANCEL handling.
        pEvent->ignore();
        if (m_pOwner)
            m_pOwner->OnCommand(IDCANCEL, BN_CLICKED);
    }
    void showEvent(QShowEvent* pEvent) override {
        // The base handler may position the window itself, so the corner placement has to come
        // after it.
        QDialog::showEvent(pEvent);
        if (m_bTopRight)
            PlaceTopRight();
    }
};

// Later DDX_ calls see the flag and return at once. Members already read keep their new values, so
// a failed save can leave the members partly updated.
void CDataExchange::Fail(int nIDC) {
    m_bFailed = true;
    if (QWidget* pCtrl = m_pDlg->GetDlgItem(nIDC)) {
        pCtrl->setFocus();
        if (auto* pEdit = qobject_cast<QLineEdit*>(pCtrl))
            pEdit->selectAll();
    }
}

// When saving, a missing control reads as empty text, so value is then cleared rather than kept.
void DDX_Text(CDataExchange* pDX, int nIDC, QString& value) {
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlg->GetDlgItemText(nIDC);
    else
        pDX->m_pDlg->SetDlgItemText(nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->Failed())
        return;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlg->SetDlgItemText(nIDC, QString::number(value));
        return;
    }
    bool bOk = false;
    // Spaces around the number are allowed: " 42 " gives 42. Empty text, "4.5" and numbers beyond
    // the range of int fail and leave value unchanged.
    const int n = pDX->m_pDlg->GetDlgItemText(nIDC).trimmed().toInt(&bOk);
    if (!bOk) {
        CMessageBox::Show(pDX->m_pDlg->GetSafeHwnd(), LoadResString(AFX_IDP_PARSE_INT),
                          CMessageBox::Beep);
        pDX->Fail(nIDC);
        return;
    }
    value = n;
}

// Without a check box of that ID, value stays as it is. Any nonzero value ticks the box but reads
// back as 1, so 5 becomes 1 after a round trip.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->Failed())
        return;
    auto* pBox = qobject_cast<QCheckBox*>(pDX->m_pDlg->GetDlgItem(nIDC));
    if (!pBox)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pBox->isChecked() ? 1 : 0;
    else
        pBox->setChecked(value != 0);
}

void DDX_Check(CDataExchange* pDX, int nIDC, short& value) {
    // Goes through the int form; when that one returns early, n still holds the old value and is
    // copied back unchanged.
    int n = value;
    DDX_Check(pDX, nIDC, n);
    value = short(n);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    if (pDX->Failed())
        return;
    CListBox* pList = pDX->m_pDlg->GetListBox(nIDC);
    if (!pList)
        return;
    if (pDX->m_bSaveAndValidate)
        index = pList->GetCurSel();
    else
        pList->SetCurSel(index);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    if (pDX->Failed())
        return;
    auto* pCombo = qobject_cast<QComboBox*>(pDX->m_pDlg->GetDlgItem(nIDC));
    if (!pCombo)
        return;
    if (pDX->m_bSaveAndValidate)
        index = pCombo->currentIndex();
    else
        pCombo->setCurrentIndex(index);
}

// A failed load only logs a warning and leaves the object valid; DoModal then returns -1 and
// Create returns false.
CDialog::CDialog(int nIDTemplate, QWidget* pParentWnd) : m_pParentWnd(pParentWnd) {
    QString strError;
    m_bTemplateOk = CDialogTemplate::Load(nIDTemplate, &m_template, &strError);
    if (!m_bTemplateOk)
        qWarning("%s", qPrintable(strError));
    // Set after a failed load too, so GetTemplateId gives the ID asked for even if the data held
    // another one.
    m_template.nID = nIDTemplate;
}

CDialog::CDialog(const CDialogTemplate& tmpl, QWidget* pParentWnd)
    : m_pParentWnd(pParentWnd), m_template(tmpl), m_bTemplateOk(true) {}

CDialog::~CDialog() {
    // Deletes the window at once. PostNcDestroy is not called here, as it belongs to DestroyWindow
    // and OnWindowGone.
    DestroyWindowNow(false);
}

// An empty function takes the hook away, and DoModal waits for the user again.
void CDialog::SetModalHook(ModalHook fn) {
    TheModalHook() = std::move(fn);
}

int CDialog::DoModal() {
    // An existing window means that the dialog is already open; a second one would replace the
    // pointer to the first.
    if (!m_bTemplateOk || m_pWnd)
        return -1;
    // Without a parent the active window owns the dialog, as the main window would.
    if (!CreateWindowFromTemplate(m_pParentWnd ? m_pParentWnd : QApplication::activeWindow()))
        return -1;
    // Modality has to be set before the window is shown, as Qt does not apply a change to a
    // visible window.
    m_pWnd->setWindowModality(Qt::ApplicationModal);
    if (OnInitDialog())
        SetDefaultFocus();
    // OnInitDialog may already have called EndDialog. The window is then never shown and no loop
    // starts, since a quit that came before exec would be lost.
    if (!m_bEnded) {
        m_pWnd->show();
        // Works on a copy, so the hook may call SetModalHook without destroying the function that
        // is running.
        if (const ModalHook fn = TheModalHook()) {
            fn(*this);
            if (!m_bEnded)
                EndDialog(IDCANCEL);
        } else {
            QEventLoop loop;
            // Gives EndDialog a way to stop the loop. It is reset afterwards because the loop
            // lives only in this block.
            m_pLoop = &loop;
            loop.exec(QEventLoop::DialogExec);
            m_pLoop = nullptr;
        }
    }
    DestroyWindowNow(false);
    return m_nModalResult;
}

bool CDialog::Create(QWidget* pParentWnd) {
    if (!m_bTemplateOk || m_pWnd)
        return false;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    if (!CreateWindowFromTemplate(m_pParentWnd))
        return false;
    if (OnInitDialog())
        SetDefaultFocus();
    // OnInitDialog may have destroyed the window, hence the test of m_pWnd.
    if (m_pWnd && (m_template.nStyle & DS_VISIBLE))
        m_pWnd->show();
    return true;
}

void CDialog::DestroyWindow() {
    if (!m_pWnd)
        return;
    if (CWinApp* pApp = AfxGetApp())
        pApp->WaitForProfileWrites();
    // Later: the window may be in the middle of delivering the click that closes it.
    DestroyWindowNow(true);
    PostNcDestroy();
}

void CDialog::EndDialog(int nResult) {
    if (CWinApp* pApp = AfxGetApp())
        pApp->WaitForProfileWrites();
    m_nModalResult = nResult;
    m_bEnded = true;
    if (m_pWnd)
        m_pWnd->hide();
    if (m_pLoop)
        m_pLoop->quit();
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    // When a control fails validation the dialog stays open, with the focus where Fail put it.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::SetDefaultFocus() {
    if (!m_pWnd)
        return;
    // Goes by template order and passes over disabled controls and those that Tab does not reach,
    // such as labels.
    for (const CDialogItemTemplate& item : m_template.items) {
        QWidget* pCtrl = GetDlgItem(item.nID);
        if (pCtrl && pCtrl->isEnabled() && (pCtrl->focusPolicy() & Qt::TabFocus)) {
            pCtrl->setFocus();
            return;
        }
    }
}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    if (!m_pWnd)
        return false;
    // The old value is restored rather than false, so an UpdateData nested in another does not let
    // notifications through while the outer one is still running.
    const bool bWasInUpdateData = m_bInUpdateData;
    m_bInUpdateData = true;
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    m_bInUpdateData = bWasInUpdateData;
    return !dx.Failed();
}

void CDialog::OnCommand(int nID, int nCode) {
    // Filling an edit emits textChanged, which would otherwise arrive here as EN_CHANGE and run a
    // handler while the members are only half exchanged.
    if (m_bInUpdateData)
        return;
    // The first matching binding wins. A handler bound to a click on IDOK or IDCANCEL takes the
    // place of OnOK or OnCancel, which are reached only when nothing matched.
    for (const CHandler& handler : m_handlers) {
        if (handler.nID == nID && handler.nCode == nCode) {
            // A copy: the handler may destroy this dialog.
            const std::function<void()> fn = handler.fn;
            fn();
            return;
        }
    }
    if (nCode != BN_CLICKED)
        return;
    if (nID == IDOK)
        OnOK();
    else if (nID == IDCANCEL)
        OnCancel();
}

QWidget* CDialog::GetSafeHwnd() const {
    return m_pWnd;
}

QWidget* CDialog::GetDlgItem(int nID) const {
    if (!m_pWnd)
        return nullptr;
    // CreateWindowFromTemplate names each control after its decimal ID. Looking at direct children
    // only keeps out the controls of a dialog owned by this window, which may use the same IDs.
    // Controls that share an ID, such as IDC_STATIC labels, yield just one of them.
    return m_pWnd->findChild<QWidget*>(QString::number(nID), Qt::FindDirectChildrenOnly);
}

CListBox* CDialog::GetListBox(int nID) const {
    return qobject_cast<CListBox*>(GetDlgItem(nID));
}

QString CDialog::GetDlgItemText(int nID) const {
    QWidget* pCtrl = GetDlgItem(nID);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pCtrl))
        return pEdit->text();
    if (auto* pLabel = qobject_cast<QLabel*>(pCtrl))
        return pLabel->text();
    if (auto* pButton = qobject_cast<QAbstractButton*>(pCtrl))
        return pButton->text();
    if (auto* pGroup = qobject_cast<QGroupBox*>(pCtrl))
        return pGroup->title();
    if (auto* pCombo = qobject_cast<QComboBox*>(pCtrl))
        return pCombo->currentText();
    return {};
}

void CDialog::SetDlgItemText(int nID, const QString& str) {
    QWidget* pCtrl = GetDlgItem(nID);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pCtrl)) {
        // Unchanged text is left alone so that the caret stays where the user is typing.
        if (pEdit->text() != str)
            pEdit->setText(str);
    } else if (auto* pLabel = qobject_cast<QLabel*>(pCtrl)) {
        pLabel->setText(str);
    } else if (auto* pButton = qobject_cast<QAbstractButton*>(pCtrl)) {
        pButton->setText(str);
        const QString strGroup = pButton->property(kGroupProperty).toString();
        if (!strGroup.isEmpty())
            pButton->setAccessibleName(WithGroup(strGroup, PlainText(str)));
    } else if (auto* pGroup = qobject_cast<QGroupBox*>(pCtrl)) {
        pGroup->setTitle(str);
    }
}

void CDialog::MoveToTopRight() {
    if (!m_pWnd)
        return;
    // Before the first show the frame width may not be known yet, so the flag makes showEvent
    // repeat the placement.
    m_pWnd->m_bTopRight = true;
    m_pWnd->PlaceTopRight();
}

QRect CDialog::MapDialogRect(const QRect& rcDlu) const {
    // Edges are scaled, not widths, so that controls which touch in dialog units also touch in
    // pixels. With a base width of 7, x = 3 and width 3 map to edges 5 and 11, and a neighbour at
    // x = 6 starts at 11 too; scaling the width alone would give 5 and leave a gap.
    const int nLeft = MulDiv(rcDlu.left(), m_sizeBase.width(), 4);
    const int nTop = MulDiv(rcDlu.top(), m_sizeBase.height(), 8);
    const int nRight = MulDiv(rcDlu.left() + rcDlu.width(), m_sizeBase.width(), 4);
    const int nBottom = MulDiv(rcDlu.top() + rcDlu.height(), m_sizeBase.height(), 8);
    return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}

bool CDialog::CreateWindowFromTemplate(QWidget* pParent) {
    m_font = DialogFont(m_template.strFontFace, m_template.nPointSize);
    m_sizeBase = BaseUnits(m_font);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (m_template.nStyle & DS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (m_template.nStyle & DS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_template.nStyle & DS_MODALFRAME)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    m_pWnd = new CDialogWindow(this, pParent, flags);
    m_pWnd->setWindowTitle(m_template.strCaption);
    m_pWnd->setFont(m_font);
    const QRect rcClient = MapDialogRect(QRect(QPoint(0, 0), m_template.sizeDlu));
    m_pWnd->setFixedSize(rcClient.size());
    std::vector<QWidget*> groupBoxes;
    for (const CDialogItemTemplate& item : m_template.items) {
        QWidget* pCtrl = CreateControl(item);
        pCtrl->setObjectName(QString::number(item.nID));
        pCtrl->setGeometry(MapDialogRect(item.rcDlu));
        pCtrl->setEnabled(!(item.nStyle & DS_DISABLED));
        const QString strGroup = GroupOf(m_template, item);
        if (!item.strName.isEmpty()) {
            pCtrl->setAccessibleName(item.strName);
        } else if (item.eKind == EControlKind::Edit || item.eKind == EControlKind::ListBox ||
                   item.eKind == EControlKind::Table || item.eKind == EControlKind::ComboBox) {
            pCtrl->setAccessibleName(WithGroup(strGroup, LabelOf(m_template, item)));
        } else if ((item.eKind == EControlKind::Button || item.eKind == EControlKind::CheckBox) &&
                   !strGroup.isEmpty()) {
            // Outside a group a button's name is its text, as Qt keeps it.
            pCtrl->setProperty(kGroupProperty, strGroup);
            pCtrl->setAccessibleName(WithGroup(strGroup, PlainText(item.strText)));
        }
        if (item.eKind == EControlKind::GroupBox)
            groupBoxes.push_back(pCtrl);
    }
    // A group box is only a frame drawn behind the controls it surrounds.
    for (QWidget* pGroup : groupBoxes)
        pGroup->lower();
    m_bEnded = false;
    m_nModalResult = -1;
    return true;
}

void CDialog::LimitText(int nID, int nMaxLength, std::function<int(const QString&)> fnLength) {
    auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(nID));
    if (!pEdit)
        return;
    // Every edit gets a CEditLimit in CreateControl. QLineEdit hands its validator out as const,
    // hence the cast; an edit with another validator is left alone.
    if (auto* pLimit = dynamic_cast<CEditLimit*>(const_cast<QValidator*>(pEdit->validator())))
        pLimit->SetLimit(nMaxLength, std::move(fnLength));
}

QWidget* CDialog::CreateControl(const CDialogItemTemplate& item) {
    const int nID = item.nID;
    const auto notify = [this, nID](int nCode) { OnCommand(nID, nCode); };
    switch (item.eKind) {
    case EControlKind::Static: {
        auto* pLabel = new QLabel(item.strText, m_pWnd);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pLabel->setWordWrap(true);
        return pLabel;
    }
    case EControlKind::Edit: {
        auto* pEdit = new QLineEdit(item.strText, m_pWnd);
        pEdit->setReadOnly(item.nStyle & DS_READONLY);
        // A single-line edit control: what the user brings in keeps to its first line.
        pEdit->setValidator(new CEditLimit(pEdit));
        m_connections.push_back(QObject::connect(pEdit, &QLineEdit::textChanged, m_pWnd,
                                                 [notify] { notify(EN_CHANGE); }));
        return pEdit;
    }
    case EControlKind::Button: {
        auto* pButton = new QPushButton(item.strText, m_pWnd);
        pButton->setDefault(item.nStyle & DS_DEFAULT);
        m_connections.push_back(QObject::connect(pButton, &QPushButton::clicked, m_pWnd,
                                                 [notify] { notify(BN_CLICKED); }));
        return pButton;
    }
    case EControlKind::CheckBox: {
        auto* pBox = new QCheckBox(item.strText, m_pWnd);
        const bool bAuto = item.nStyle & DS_AUTO;
        m_connections.push_back(
            QObject::connect(pBox, &QCheckBox::clicked, m_pWnd, [notify, pBox, bAuto] {
                // A plain check box leaves its mark to the program.
                if (!bAuto)
                    pBox->setChecked(!pBox->isChecked());
                notify(BN_CLICKED);
            }));
        return pBox;
    }
    case EControlKind::GroupBox: {
        auto* pGroup = new QGroupBox(item.strText, m_pWnd);
        pGroup->setAttribute(Qt::WA_TransparentForMouseEvents);
        return pGroup;
    }
    case EControlKind::ListBox: {
        auto* pList = new CListBox(item.nStyle & DS_SORT, m_pWnd);
        pList->setVerticalScrollBarPolicy((item.nStyle & DS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
        pList->setHorizontalScrollBarPolicy((item.nStyle & DS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
        if (item.nStyle & DS_NOTIFY) {
            m_connections.push_back(QObject::connect(pList, &CListBox::DoubleClicked, m_pWnd,
                                                     [notify] { notify(LBN_DBLCLK); }));
            m_connections.push_back(QObject::connect(pList, &CListBox::SelectionMoved, m_pWnd,
                                                     [notify] { notify(LBN_SELCHANGE); }));
        }
        return pList;
    }
    case EControlKind::Table: {
        // Rows of one height: the view lays out only the rows that show, however many there are.
        auto* pTable = new QTableView(m_pWnd);
        pTable->setShowGrid(false);
        pTable->setWordWrap(false);
        pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        pTable->setSelectionMode(QAbstractItemView::SingleSelection);
        pTable->horizontalHeader()->hide();
        pTable->horizontalHeader()->setStretchLastSection(true);
        pTable->verticalHeader()->hide();
        pTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        pTable->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_font).height() + 2);
        pTable->setVerticalScrollBarPolicy((item.nStyle & DS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
        pTable->setHorizontalScrollBarPolicy((item.nStyle & DS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
        return pTable;
    }
    case EControlKind::ComboBox: {
        // The template's rectangle is the closed box; the list opens below it.
        auto* pCombo = new QComboBox(m_pWnd);
        pCombo->setEditable(false);
        m_connections.push_back(QObject::connect(pCombo, &QComboBox::activated, m_pWnd,
                                                 [notify] { notify(CBN_SELCHANGE); }));
        return pCombo;
    }
    case EControlKind::Progress: {
        auto* pBar = new QProgressBar(m_pWnd);
        pBar->setRange(0, 1000);
        pBar->setTextVisible(false);
        return pBar;
    }
    }
    return new QWidget(m_pWnd);
}

// Called from the window's destructor, while the controls still exist. Cutting the connections
// first keeps signals sent during their destruction from reaching the dialog.
void CDialog::OnWindowGone() {
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    m_pWnd = nullptr;
    // In a modal run DoModal is still on the stack and must return, so the run ends as cancelled
    // without PostNcDestroy, which may delete the object.
    if (m_pLoop) {
        EndDialog(IDCANCEL);
        return;
    }
    PostNcDestroy();
}

// Can be called again without effect once the window is gone. The owner pointer is cleared before
// deletion, or the window's destructor would call OnWindowGone.
void CDialog::DestroyWindowNow(bool bLater) {
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    if (CDialogWindow* pWnd = m_pWnd) {
        pWnd->m_pOwner = nullptr;
        pWnd->hide();
        if (bLater)
            pWnd->deleteLater();
        else
            delete pWnd;
    }
    // Cleared even when deletion is put off, so the dialog counts as closed at once and can be
    // created anew while the old window awaits deletion.
    m_pWnd = nullptr;
}
