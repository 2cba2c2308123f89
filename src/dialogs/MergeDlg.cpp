/*
 * Loads a CSV list, adds a check for characters that cannot be printed, and lets the user tick
 * rows before the list goes to the view. A file comes from the profile on opening or from the file
 * dialog, and both ways end in LoadFile, which rebuilds the list, the bad-row flags, the row box
 * and the counts in that order. Ticks are kept in m_list, so the counts and the printing work from
 * the same selection. Finish records the chosen action and closes the dialog, and RunMergeDialog
 * then passes the list on.
 */
#include "dialogs/MergeDlg.h"

#include "platform/GlyphCoverage.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "settings/LeadingInt.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QFileDialog>
#include <QListWidgetItem>

namespace {

using ProfileKeys::kOption;
const QString kMergeFile = QStringLiteral("MergeFile");

// The hook is created on first use and returned by reference, so SetFileHook can assign through it
// and OnChoose sees the change.
CMergeDlg::FileHook& TheFileHook() {
    static CMergeDlg::FileHook s_fn;
    return s_fn;
}

// The characters followed by their code points and names, for a message.
QString CharactersAndNames(const QString& str) {
    return str + QStringLiteral(" (") + GlyphCoverage::CodePointNames(str) + QLatin1Char(')');
}

QString KindText(const CMergeProblem& problem) {
    switch (problem.eKind) {
    case CMergeProblem::CannotRead:
        return LoadResString(CMergeDlg::IDS_MERGE_CANNOT_READ).arg(problem.strDetail);
    case CMergeProblem::NotCsv:
        return LoadResString(CMergeDlg::IDS_MERGE_NOT_CSV);
    case CMergeProblem::UnknownHeader:
        return LoadResString(CMergeDlg::IDS_MERGE_UNKNOWN_HEADER).arg(problem.strDetail);
    case CMergeProblem::TooManyCells:
        return LoadResString(CMergeDlg::IDS_MERGE_TOO_MANY_CELLS);
    case CMergeProblem::LineBreak:
        return LoadResString(CMergeDlg::IDS_MERGE_LINE_BREAK);
    case CMergeProblem::TooLong:
        return LoadResString(CMergeDlg::IDS_MERGE_TOO_LONG);
    // The detail here is the offending characters themselves, which may not be visible in the
    // message, so their code points are added.
    case CMergeProblem::NoGlyph:
        return LoadResString(CMergeDlg::IDS_MERGE_NO_GLYPH)
            .arg(CharactersAndNames(problem.strDetail));
    case CMergeProblem::BadCopies:
        return LoadResString(CMergeDlg::IDS_MERGE_BAD_COPIES).arg(problem.strDetail);
    }
    return QString();
}

} // namespace

CMergeDlg::CMergeDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_MERGE_CHOOSE, BN_CLICKED, &CMergeDlg::OnChoose);
    BindNotify(IDC_MERGE_PRINT, BN_CLICKED, &CMergeDlg::OnPrint);
    BindNotify(IDC_MERGE_PREVIEW, BN_CLICKED, &CMergeDlg::OnPreview);
}

void CMergeDlg::SetFileHook(FileHook fn) {
    TheFileHook() = std::move(fn);
}

// A row or column of 0 means that the problem has no such position: row 3 with column 2 names a
// cell, row 3 alone a row, column 2 alone a header, and neither the whole file. The texts go into
// one arg() call, so a "%1" inside strWhat, which can quote the file, is not taken for a
// placeholder.
QString CMergeDlg::DescribeProblem(const CMergeProblem& problem) {
    const QString strWhat = KindText(problem);
    const QString strRow = QString::number(problem.nRow);
    const QString strColumn = QString::number(problem.nColumn);
    if (problem.nRow > 0 && problem.nColumn > 0)
        return LoadResString(IDS_MERGE_AT_CELL).arg(strRow, strColumn, strWhat);
    if (problem.nRow > 0)
        return LoadResString(IDS_MERGE_AT_ROW).arg(strRow, strWhat);
    if (problem.nColumn > 0)
        return LoadResString(IDS_MERGE_AT_HEADER).arg(strColumn, strWhat);
    return LoadResString(IDS_MERGE_AT_FILE).arg(strWhat);
}

bool CMergeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CListBox* pRows = GetListBox(IDC_MERGE_ROWS)) {
        // The list box is the context object, so the connection ends with it. Qt sends itemChanged
        // for any change of an item's data, not just for a tick, which is why OnRowChanged has to
        // ignore the signals sent during filling.
        QObject::connect(pRows, &QListWidget::itemChanged, pRows, [this](QListWidgetItem* pItem) {
            OnRowChanged(pItem->data(Qt::UserRole).toInt(), pItem->checkState() == Qt::Checked);
        });
    }
    const QString strPath = GetAppProfile().GetProfileStringWhole(CurrentTitle(), kMergeFile, {});
    if (!strPath.isEmpty())
        LoadFile(strPath);
    else
        UpdateCounts();
    return true;
}

void CMergeDlg::OnChoose() {
    // Stays empty on Cancel, whether the hook or the user answers, and then the file already
    // loaded is kept.
    std::optional<QString> path;
    if (const FileHook fn = TheFileHook()) {
        path = fn();
    } else {
        const QString strPath =
            QFileDialog::getOpenFileName(GetSafeHwnd(), LoadResString(IDS_MERGE_CHOOSE_CAPTION),
                                         m_strPath, LoadResString(IDS_MERGE_FILTER));
        if (!strPath.isEmpty())
            path = strPath;
    }
    if (path && !path->isEmpty())
        LoadFile(*path);
}

void CMergeDlg::LoadFile(const QString& strPath) {
    // A fresh list, so that no rows, ticks or problems of the previous file remain.
    m_list = CMergeList();
    m_strPath = strPath;
    m_bLoaded = m_list.Load(strPath);
    SetDlgItemText(IDC_MERGE_FILE, strPath);
    QStringList problems;
    for (const CMergeProblem& problem : m_list.GetProblems())
        problems << DescribeProblem(problem);
    // After a failed load there are no rows: the flags and the row box become empty, while the
    // problems are still listed.
    const int nRows = m_bLoaded ? m_list.GetRowCount() : 0;
    m_rowBad.assign(size_t(nRows), false);
    const QStringList items = m_list.GetItems();
    for (int nRow = 0; nRow < nRows; ++nRow) {
        // A row the list itself rejects is flagged without looking at its characters.
        if (!m_list.IsRowUsable(nRow)) {
            m_rowBad[size_t(nRow)] = true;
            continue;
        }
        // The list does not know the fonts; a character printed as a box spoils the card.
        for (const QString& strItem : items) {
            bool bHas = false;
            const QString strText = m_list.GetText(nRow, strItem, &bHas);
            const QStringList missing = GlyphCoverage::UnprintableClusters(strText);
            if (!bHas || missing.isEmpty())
                continue;
            const QString strWhat = LoadResString(IDS_MERGE_ITEM_NO_GLYPH)
                                        .arg(strItem, CharactersAndNames(missing.join(QString())));
            // Each item with missing characters gets its own line, so one row may be listed
            // several times. Rows count from 0 in the code and from 1 in the messages.
            problems << LoadResString(IDS_MERGE_AT_ROW).arg(QString::number(nRow + 1), strWhat);
            m_rowBad[size_t(nRow)] = true;
        }
        // Deselected in the list as well as flagged, because the counts and the printing read
        // m_list and not m_rowBad.
        if (m_rowBad[size_t(nRow)])
            m_list.SetRowSelected(nRow, false);
    }
    FillRows();
    if (CListBox* pProblems = GetListBox(IDC_MERGE_PROBLEMS)) {
        pProblems->ResetContent();
        pProblems->AddStrings(problems);
    }
    UpdateCounts();
}

void CMergeDlg::FillRows() {
    CListBox* pRows = GetListBox(IDC_MERGE_ROWS);
    if (!pRows)
        return;
    // Each new item is in the box from its construction, so the setters below already send
    // itemChanged. Without this flag, setting the row number would report a still unticked item,
    // and OnRowChanged would deselect the row before its tick is read from the list.
    m_bFilling = true;
    pRows->ResetContent();
    const QStringList items = m_list.GetItems();
    const QString strNameItem = QStringLiteral("氏名1");
    for (int nRow = 0; nRow < int(m_rowBad.size()); ++nRow) {
        bool bHas = false;
        QString strName = m_list.GetText(nRow, strNameItem, &bHas);
        // A file without a 氏名1 column shows the text of its first item instead, so that the row
        // can still be recognised.
        if (!bHas && !items.isEmpty())
            strName = m_list.GetText(nRow, items.first(), &bHas);
        const bool bBad = m_rowBad[size_t(nRow)];
        const QString strNumber = QString::number(nRow + 1);
        const QString strLine =
            bBad ? LoadResString(IDS_MERGE_BAD_ROW).arg(strNumber, strName)
                 : LoadResString(IDS_MERGE_ROW)
                       .arg(strNumber, strName, QString::number(m_list.GetCopies(nRow)));
        auto* pItem = new QListWidgetItem(strLine, pRows);
        pItem->setData(Qt::UserRole, nRow);
        if (bBad) {
            // Without the checkable flag the user cannot tick a bad row; its box stays empty.
            pItem->setFlags(pItem->flags() & ~Qt::ItemIsUserCheckable);
            pItem->setCheckState(Qt::Unchecked);
        } else {
            pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
            pItem->setCheckState(m_list.IsRowSelected(nRow) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_bFilling = false;
}

void CMergeDlg::OnRowChanged(int nRow, bool bTicked) {
    if (m_bFilling || nRow < 0 || nRow >= int(m_rowBad.size()))
        return;
    // A bad row stays deselected even if a tick is reported for it.
    m_list.SetRowSelected(nRow, bTicked && !m_rowBad[size_t(nRow)]);
    UpdateCounts();
}

// With the defaults of 2 columns and 4 lines a sheet holds 8 cards. A zero or negative setting
// gives 0, which callers must not divide by.
int CMergeDlg::CardsPerSheet() const {
    CProfileStore& profile = GetAppProfile();
    const int nColumns =
        LeadingDecimalInt(profile.GetProfileString(kOption, QStringLiteral("Column"), "2"));
    const int nLines =
        LeadingDecimalInt(profile.GetProfileString(kOption, QStringLiteral("Line"), "4"));
    return nColumns > 0 && nLines > 0 ? nColumns * nLines : 0;
}

void CMergeDlg::UpdateCounts() {
    if (!m_bLoaded) {
        SetDlgItemText(IDC_MERGE_COUNTS, LoadResString(IDS_MERGE_NO_FILE));
        return;
    }
    const long long nCards = (long long)m_list.CardRows().size();
    const int nPerSheet = CardsPerSheet();
    // Rounded up, as a partly filled sheet is still a sheet: 17 cards at 8 per sheet give (17 + 7)
    // / 8 = 3, and 0 cards give 0. With no usable layout the count is 0.
    const long long nSheets = nPerSheet > 0 ? (nCards + nPerSheet - 1) / nPerSheet : 0;
    SetDlgItemText(
        IDC_MERGE_COUNTS,
        LoadResString(IDS_MERGE_COUNTS).arg(QString::number(nCards), QString::number(nSheets)));
}

void CMergeDlg::OnPrint() {
    Finish(Print);
}

void CMergeDlg::OnPreview() {
    Finish(Preview);
}

void CMergeDlg::Finish(EAction eAction) {
    // With no file loaded or no card to print the dialog stays open, and neither the path nor the
    // action is recorded.
    if (!m_bLoaded || m_list.CardRows().empty()) {
        CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_MERGE_NOTHING), CMessageBox::Beep);
        return;
    }
    // Remembered only now that the user goes on with the file.
    GetAppProfile().WriteProfileString(CurrentTitle(), kMergeFile, m_strPath);
    // Set before the dialog ends, because RunMergeDialog reads it once DoModal has returned.
    m_eAction = eAction;
    EndDialog(IDOK);
}

// The dialog object outlives DoModal, so its list is still valid while PrintMerge runs. With a
// null pView the dialog can still be used, but nothing is printed or previewed.
int RunMergeDialog(CZarvokView* pView) {
    CMergeDlg dlg(pView ? pView->window() : nullptr);
    const int nResult = dlg.DoModal();
    if (nResult == IDOK && pView && dlg.m_eAction != CMergeDlg::None)
        pView->PrintMerge(dlg.m_list, dlg.m_eAction == CMergeDlg::Preview);
    return nResult;
}
