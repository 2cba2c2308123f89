/*
 * Lets the user load a list of people, tick its rows and send it to the view to print or preview.
 * LoadFile empties the models and starts the loader; OnLoaded takes the result, puts back earlier
 * ticks if they still fit, and fills both models, after which each tick recounts the cards. The
 * models read m_list and m_rowBad in place, so they must be emptied before those are replaced.
 * RunMergeDialog hands in the last choice before the dialog runs and collects the new one when it
 * has ended.
 */
#include "dialogs/MergeDlg.h"

#include "gdi/GlyphCoverage.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/DesignReader.h"
#include "settings/LeadingInt.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include "view/ControlText.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

namespace {

using ProfileKeys::kOption;

// The static is built at the first call, so a hook can be set before a dialog exists, and one hook
// serves them all.
CMergeDlg::FileHook& TheFileHook() {
    static CMergeDlg::FileHook s_fn;
    return s_fn;
}

// The characters followed by their code points and names, for a message.
QString CharactersAndNames(const QString& str) {
    return str + QStringLiteral(" (") + GlyphCoverage::CodePointNames(str) + QLatin1Char(')');
}

QString FileKindText(CMergeProblem::EFileKind eFile) {
    switch (eFile) {
    case CMergeProblem::Directory:
        return LoadResString(IDS_MERGE_DIRECTORY);
    case CMergeProblem::Fifo:
        return LoadResString(IDS_MERGE_FIFO);
    case CMergeProblem::CharDevice:
    case CMergeProblem::BlockDevice:
        return LoadResString(IDS_MERGE_DEVICE);
    case CMergeProblem::Socket:
        return LoadResString(IDS_MERGE_SOCKET);
    case CMergeProblem::OtherKind:
        // Falls out to the general text below, which also answers a value outside the enum.
        break;
    }
    return LoadResString(IDS_MERGE_OTHER_KIND);
}

QString KindText(const CMergeProblem& problem) {
    switch (problem.eKind) {
    case CMergeProblem::CannotRead:
        return LoadResString(IDS_MERGE_CANNOT_READ).arg(problem.strDetail);
    case CMergeProblem::NotCsv:
        return LoadResString(IDS_MERGE_NOT_CSV);
    case CMergeProblem::UnknownHeader:
        return LoadResString(IDS_MERGE_UNKNOWN_HEADER).arg(EscapeControls(problem.strDetail));
    case CMergeProblem::TooManyCells:
        return LoadResString(IDS_MERGE_TOO_MANY_CELLS);
    case CMergeProblem::LineBreak:
        return LoadResString(IDS_MERGE_LINE_BREAK);
    case CMergeProblem::TooLong:
        return LoadResString(IDS_MERGE_TOO_LONG);
    case CMergeProblem::NoGlyph:
        return LoadResString(IDS_MERGE_NO_GLYPH).arg(CharactersAndNames(problem.strDetail));
    case CMergeProblem::BadCopies:
        return LoadResString(IDS_MERGE_BAD_COPIES).arg(EscapeControls(problem.strDetail));
    case CMergeProblem::NotAFile:
        return LoadResString(IDS_MERGE_NOT_A_FILE).arg(FileKindText(problem.eFile));
    case CMergeProblem::TooBig: {
        // Sizes in groups of three digits.
        QLocale locale = QLocale::c();
        // The C locale leaves group separators out unless this option is reset; with it, 1234567
        // shows as 1,234,567.
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        return LoadResString(IDS_MERGE_TOO_BIG)
            .arg(locale.toString(qlonglong(problem.nSize)),
                 locale.toString(qlonglong(CMergeList::kMaxFileBytes)));
    }
    case CMergeProblem::Cancelled:
        return LoadResString(IDS_MERGE_CANCELLED);
    case CMergeProblem::StrayQuote:
        return LoadResString(IDS_MERGE_STRAY_QUOTE);
    case CMergeProblem::OpenQuote:
        return LoadResString(IDS_MERGE_OPEN_QUOTE);
    case CMergeProblem::TwoColumns:
        return LoadResString(IDS_MERGE_TWO_COLUMNS)
            .arg(EscapeControls(problem.strDetail), QString::number(problem.nOtherColumn));
    }
    return QString();
}

} // namespace

// The loader's callback captures this, so it must not run once the dialog is gone; the
// destructor's Cancel sees to that.
CMergeDlg::CMergeDlg(QWidget* pParentWnd)
    : CDialog(IDD, pParentWnd), m_loader([this](std::unique_ptr<CMergeLoader::CResult> pResult) {
          OnLoaded(std::move(pResult));
      }) {
    BindNotify(IDC_MERGE_CHOOSE, BN_CLICKED, &CMergeDlg::OnChoose);
    BindNotify(IDC_MERGE_STOP, BN_CLICKED, &CMergeDlg::OnStop);
    BindNotify(IDC_MERGE_PRINT, BN_CLICKED, &CMergeDlg::OnPrint);
    BindNotify(IDC_MERGE_PREVIEW, BN_CLICKED, &CMergeDlg::OnPreview);
}

CMergeDlg::~CMergeDlg() {
    // Waits for the worker while all members still exist; the loader's own destructor then finds
    // nothing left to stop.
    m_loader.Cancel();
}

void CMergeDlg::SetFileHook(FileHook fn) {
    TheFileHook() = std::move(fn);
}

QString CMergeDlg::DescribeProblem(const CMergeProblem& problem) {
    const QString strWhat = KindText(problem);
    const QString strRow = QString::number(problem.nRow);
    const QString strColumn = QString::number(problem.nColumn);
    // Rows and columns count from 1 here, and 0 means none: row 3 with column 2 names a cell, row
    // 3 alone a row, column 2 alone a header, neither the whole file. The texts go in with one arg
    // call, so a %1 quoted from the file inside strWhat is not taken for a place marker.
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
    m_rowModel.SetTickHandler([this] { UpdateCounts(); });
    if (auto* pRows = qobject_cast<QAbstractItemView*>(GetDlgItem(IDC_MERGE_ROWS)))
        pRows->setModel(&m_rowModel);
    if (auto* pProblems = qobject_cast<QAbstractItemView*>(GetDlgItem(IDC_MERGE_PROBLEMS)))
        pProblems->setModel(&m_problemModel);
    // The window is the timer's parent and deletes it. Progress is asked for every 50 ms, and
    // ShowLoading alone starts and stops the asking.
    m_pProgressTimer = new QTimer(GetSafeHwnd());
    m_pProgressTimer->setInterval(50);
    QObject::connect(m_pProgressTimer, &QTimer::timeout, GetSafeHwnd(), [this] {
        if (auto* pBar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_MERGE_PROGRESS)))
            pBar->setValue(m_loader.GetPermille());
    });
    ShowLoading(false);
    QString strPath =
        GetAppProfile().GetProfileStringWhole(CurrentTitle(), ProfileKeys::kMergeFile, {});
    // A choice kept for this title goes before the stored path, which is older if the user chose
    // another file without starting a job.
    if (m_choice.IsSet() && m_choice.strTitle == CurrentTitle())
        strPath = m_choice.strPath;
    if (!strPath.isEmpty())
        LoadFile(strPath);
    else
        UpdateCounts();
    return true;
}

void CMergeDlg::OnChoose() {
    std::optional<QString> path;
    // An empty function tests false, so setting one gives the question back to the file dialog.
    if (const FileHook fn = TheFileHook()) {
        path = fn();
    } else {
        const QString strPath =
            QFileDialog::getOpenFileName(GetSafeHwnd(), LoadResString(IDS_MERGE_CHOOSE_CAPTION),
                                         m_strPath, LoadResString(IDS_MERGE_FILTER));
        if (!strPath.isEmpty())
            path = strPath;
    }
    // Cancel and an empty path both leave the list shown now as it is.
    if (path && !path->isEmpty())
        LoadFile(*path);
}

void CMergeDlg::OnStop() {
    if (!m_loader.IsRunning())
        return;
    // Cancel clears the running flag, and m_bLoaded is still false from LoadFile, so UpdateCounts
    // below shows the text for no file. m_strPath stays, so GetChoice still names the file, but
    // without ticks.
    m_loader.Cancel();
    ShowLoading(false);
    CMergeProblem problem;
    problem.eKind = CMergeProblem::Cancelled;
    // The problem is captured by value because the model calls the function after OnStop has
    // returned.
    m_problemModel.SetLines(1, [problem](int) { return DescribeProblem(problem); });
    UpdateCounts();
}

void CMergeDlg::ShowLoading(bool bLoading) {
    for (const int nID : {int(IDC_MERGE_PROGRESS), int(IDC_MERGE_STOP)}) {
        if (QWidget* pCtrl = GetDlgItem(nID))
            pCtrl->setVisible(bLoading);
    }
    if (auto* pBar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_MERGE_PROGRESS)))
        pBar->setValue(0);
    if (m_pProgressTimer) {
        if (bLoading)
            m_pProgressTimer->start();
        else
            m_pProgressTimer->stop();
    }
}

void CMergeDlg::LoadFile(const QString& strPath) {
    // The old load is stopped first so that its result cannot arrive after the new path is set.
    // The models then let go of the list and the row marks before both are emptied, since a view
    // may ask for rows whenever it paints.
    m_loader.Cancel();
    m_rowModel.SetList(nullptr, nullptr);
    m_problemModel.SetLines(0, {});
    m_list = CMergeList();
    m_rowBad.clear();
    m_bLoaded = false;
    // Set before the load starts, because OnLoaded compares it with the path of the earlier
    // choice.
    m_strPath = strPath;
    SetDlgItemText(IDC_MERGE_FILE, strPath);
    SetDlgItemText(IDC_MERGE_COUNTS, LoadResString(IDS_MERGE_LOADING));
    ShowLoading(true);
    m_loader.Start(QFile::encodeName(strPath));
}

void CMergeDlg::OnLoaded(std::unique_ptr<CMergeLoader::CResult> pResult) {
    ShowLoading(false);
    if (!GetSafeHwnd() || !pResult)
        return;
    // The list is taken over even when the load failed, since ShowProblems reads the reasons from
    // it. The row count is then taken as 0, so no row is marked or ticked.
    m_list = std::move(pResult->list);
    m_bLoaded = pResult->bLoaded;
    const int nRows = m_bLoaded ? m_list.GetRowCount() : 0;
    m_rowBad.assign(size_t(nRows), false);
    for (int nRow = 0; nRow < nRows; ++nRow)
        m_rowBad[size_t(nRow)] = !m_list.IsRowUsable(nRow);
    m_strNotice.clear();
    // Only a list that was read had ticks to keep.
    if (m_bLoaded && m_choice.IsSet() && m_choice.stamp.nSize >= 0 &&
        m_choice.strTitle == CurrentTitle() && m_choice.strPath == m_strPath) {
        // The user's ticks stand for the rows as they were read.
        if (m_choice.stamp == m_list.GetStamp() && m_choice.ticks.size() == size_t(nRows)) {
            for (int nRow = 0; nRow < nRows; ++nRow)
                m_list.SetRowSelected(nRow, m_choice.ticks[size_t(nRow)]);
        } else {
            m_strNotice = LoadResString(IDS_MERGE_CHANGED);
        }
    }
    m_rowModel.SetList(&m_list, &m_rowBad);
    ShowProblems();
    UpdateCounts();
}

void CMergeDlg::ShowProblems() {
    const std::vector<CMergeProblem>& problems = m_list.GetProblems();
    const int nListed = int(problems.size());
    // The lines are the notice if there is one, the listed problems, then one line for those
    // counted but not listed. With a notice, 100 listed and 250 counted, there are 102 lines: 0 is
    // the notice, 1 to 100 are problems, and 101 tells of 150 more.
    const std::int64_t nMore = m_list.GetProblemCount() - nListed;
    const int nMoreLines = nMore > 0 ? 1 : 0;
    const int nNotice = m_strNotice.isEmpty() ? 0 : 1;
    const int nLines = nNotice + nListed + nMoreLines;
    // The function reads m_list and m_strNotice each time a line shows, so SetLines must be called
    // again before the list is replaced, as LoadFile does.
    m_problemModel.SetLines(nLines, [this, nNotice, nListed, nMore](int n) {
        if (n < nNotice)
            return m_strNotice;
        n -= nNotice;
        if (n < nListed)
            return DescribeProblem(m_list.GetProblems()[size_t(n)]);
        return LoadResString(IDS_MERGE_MORE_PROBLEMS).arg(QString::number(nMore));
    });
}

int CMergeDlg::CardsPerSheet() const {
    // The design is read at each call, so the count follows its present layout: 2 columns of 5
    // lines give 10. A column or line number of 0 or less gives 0, which UpdateCounts must test
    // before dividing.
    const CCardLayout layout = ReadAppDesign().layout;
    const int nColumns = layout.nColumns;
    const int nLines = layout.nLines;
    return nColumns > 0 && nLines > 0 ? nColumns * nLines : 0;
}

void CMergeDlg::UpdateCounts() {
    // Tested before m_bLoaded, which is false during a load as well and would show the text for no
    // file.
    if (m_loader.IsRunning()) {
        SetDlgItemText(IDC_MERGE_COUNTS, LoadResString(IDS_MERGE_LOADING));
        return;
    }
    if (!m_bLoaded) {
        SetDlgItemText(IDC_MERGE_COUNTS, LoadResString(IDS_MERGE_NO_FILE));
        return;
    }
    const long long nCards = (long long)m_list.GetCardCount();
    const int nPerSheet = CardsPerSheet();
    // Rounds up, since a partly filled sheet is still a sheet: 21 cards at 10 to a sheet give (21
    // + 9) / 10 = 3.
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
    // A loaded list can still have no card to print, for instance with every row unticked; the
    // dialog then stays open after the message.
    if (!m_bLoaded || m_list.GetCardCount() == 0) {
        CMessageBox::Show(GetSafeHwnd(), LoadResString(IDS_MERGE_NOTHING), CMessageBox::Beep);
        return;
    }
    // Set before the dialog ends, because RunMergeDialog reads it once DoModal has returned.
    m_eAction = eAction;
    EndDialog(IDOK);
}

CMergeChoice CMergeDlg::GetChoice() const {
    CMergeChoice choice;
    // A load still running gives an empty choice, so closing the dialog early keeps the view's
    // last one. A file that failed or was stopped gives title and path alone; a loaded one adds
    // its stamp and a tick for each row.
    if (m_strPath.isEmpty() || m_loader.IsRunning())
        return choice;
    choice.strTitle = CurrentTitle();
    choice.strPath = m_strPath;
    if (!m_bLoaded)
        return choice;
    choice.stamp = m_list.GetStamp();
    choice.ticks.resize(size_t(m_list.GetRowCount()));
    for (int nRow = 0; nRow < m_list.GetRowCount(); ++nRow)
        choice.ticks[size_t(nRow)] = m_list.IsRowSelected(nRow);
    return choice;
}

// The dialog object outlives its window, so its list and action can be read after DoModal.
// PrintMerge is the last test of the condition at the end: it is not called after Cancel, and the
// path is stored only if it returns true.
int RunMergeDialog(CZarvokView* pView) {
    CMergeDlg dlg(pView ? pView->window() : nullptr);
    if (pView)
        dlg.SetChoice(pView->m_mergeChoice);
    const int nResult = dlg.DoModal();
    if (!pView)
        return nResult;
    // A title without a list leaves the last choice as it was.
    const CMergeChoice choice = dlg.GetChoice();
    // This runs after Cancel too, so ticks changed before Cancel are kept for the next time.
    if (choice.IsSet()) {
        pView->m_mergeChoice = choice;
        // The window shows real cards: the job of the people the user ticked.
        pView->ShowMergeOnScreen(&dlg.m_list);
    }
    // Remembered only once the user has gone on with the file: the job has started.
    if (nResult == IDOK && dlg.m_eAction != CMergeDlg::None &&
        pView->PrintMerge(dlg.m_list, dlg.m_eAction == CMergeDlg::Preview))
        GetAppProfile().WriteProfileString(CurrentTitle(), ProfileKeys::kMergeFile, choice.strPath);
    return nResult;
}
