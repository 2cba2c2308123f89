// 複数種類: the rows of a CSV file with their ticks, the cards and sheets they make, the
// problems by row and column, and the file remembered only when the user prints.
#include "DialogDriver.h"
#include "PdfApp.h"

#include "../app/PdfText.h"
#include "../view/TraceHelpers.h"
#include "TempProfile.h"
#include "dialogs/MergeDlg.h"
#include "platform/CmdUI.h"
#include "platform/ListBox.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"
#include "view/EditorHooks.h"
#include "view/MergeJob.h"
#include "view/ZarvokView.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using M = CMergeDlg;

class MergeDialog : public ::testing::Test {
protected:
    MergeDialog() {
        // The hook reads m_answer when it is called, not when it is set, so a test may choose its
        // file after the fixture is built.
        M::SetFileHook([this]() -> std::optional<QString> {
            ++m_nFileDialogs;
            return m_answer;
        });
    }
    // The hook is static and holds this fixture's pointer, so it must be gone before the fixture
    // is.
    ~MergeDialog() override { M::SetFileHook({}); }

    // Returns the full path, which the tests also compare with the path shown and stored. The
    // QFile closes when the function returns, so the bytes are on disk before the dialog reads
    // them.
    QString WriteCsv(const QByteArray& bytes, const QString& strName = "people.csv") {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return strPath;
    }

    static QAbstractItemModel* RowModel(CDialog& dlg) {
        auto* pView = qobject_cast<QAbstractItemView*>(dlg.GetDlgItem(M::IDC_MERGE_ROWS));
        return pView ? pView->model() : nullptr;
    }

    // The rows as listed, each with "+" when ticked and "-" when not.
    static QStringList Rows(CDialog& dlg) {
        QStringList rows;
        QAbstractItemModel* pModel = RowModel(dlg);
        for (int i = 0; pModel && i < pModel->rowCount(); ++i) {
            const QModelIndex index = pModel->index(i, 0);
            rows << (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? "+" : "-") +
                        index.data().toString();
        }
        return rows;
    }

    // As a click on the row's box does: only a row that takes a tick changes.
    static void Tick(CDialog& dlg, int nIndex, bool bTicked) {
        QAbstractItemModel* pModel = RowModel(dlg);
        ASSERT_TRUE(pModel && nIndex < pModel->rowCount());
        const QModelIndex index = pModel->index(nIndex, 0);
        if (index.flags() & Qt::ItemIsUserCheckable)
            pModel->setData(index, bTicked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    // The event loop runs until the list has loaded.
    static void WaitLoaded(M& dlg) {
        while (dlg.IsLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // An absent key gives nullopt, which keeps "never stored" apart from a stored empty path.
    std::optional<QString> MergeFile(const QString& strTitle) {
        if (!GetAppProfile().HasKey(strTitle, "MergeFile"))
            return std::nullopt;
        return GetAppProfile().GetProfileStringWhole(strTitle, "MergeFile", {});
    }

    CTempProfile m_profile;
    CMessageCapture m_capture;
    QTemporaryDir m_dir;
    std::optional<QString> m_answer;
    int m_nFileDialogs = 0;
};

// The row of each card of the job, card by card.
std::vector<int> CardRows(const CMergeList& list) {
    const CMergeJob job(list);
    std::vector<int> rows;
    for (std::int64_t k = 0; k < job.GetCardCount(); ++k)
        rows.push_back(job.RowOfCard(k));
    return rows;
}

// The words of a page, each with its box rounded to whole points.
QStringList PdfWordBoxes(const QString& strPath, int nPage) {
    // Asks pdftotext for one page with the position of each word. A word "abc" at 10.4, 20.6,
    // 30.2, 40.1 becomes "abc 10 21 30 40". Rounding lets two drawings compare equal when they
    // differ by a small fraction of a point.
    QProcess proc;
    proc.start("pdftotext",
               {"-bbox", "-f", QString::number(nPage), "-l", QString::number(nPage), strPath, "-"});
    // A run that fails or exceeds 30 seconds gives a single marker string, which then shows up in
    // the failed comparison.
    if (!proc.waitForFinished(30000) || proc.exitCode() != 0)
        return {"(pdftotext failed)"};
    static const QRegularExpression re(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" "
        "yMax=\"([-\\d.]+)\">([^<]*)</word>");
    QStringList words;
    for (auto it = re.globalMatch(QString::fromUtf8(proc.readAllStandardOutput())); it.hasNext();) {
        const auto match = it.next();
        // Group 5 is the word itself; groups 1 to 4 are its box in the order left, top, right,
        // bottom.
        QString strWord = match.captured(5);
        for (int i = 1; i <= 4; ++i)
            strWord += ' ' + QString::number(std::lround(match.captured(i).toDouble()));
        words << strWord;
    }
    return words;
}

// Two rows of 5 and 4 cards, nine in all. The card and sheet counts expected below follow from
// these numbers.
const QByteArray kPeople = "氏名1,肩書き1,枚数\r\n"
                           "山田太郎,部長,5\r\n"
                           "佐藤花子,課長,4\r\n";

TEST_F(MergeDialog, ChosenFileShowsItsRowsTickedAndTheCounts) {
    m_answer = WriteCsv(kPeople);
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "ﾌｧｲﾙを選んでください");
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        EXPECT_EQ(d.Text(M::IDC_MERGE_FILE), *m_answer);
        EXPECT_EQ(Rows(dlg), QStringList({"+1 行目  山田太郎  5枚", "+2 行目  佐藤花子  4枚"}));
        // Two columns of four: nine cards take two sheets.
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 9 枚、用紙 2 枚");
        EXPECT_TRUE(d.Items(M::IDC_MERGE_PROBLEMS).isEmpty());
    });
    EXPECT_EQ(m_nFileDialogs, 1);
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(MergeDialog, UntickingARowLeavesItsCardsOutOfTheCounts) {
    // The sheet's grid by the leading-integer rule: 3 by 1.
    m_profile.Set("Option", "Column", "3枚");
    m_profile.Set("Option", "Line", " 1");
    m_answer = WriteCsv(kPeople);
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 9 枚、用紙 3 枚");
        Tick(dlg, 0, false);
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 4 枚、用紙 2 枚");
        Tick(dlg, 1, false);
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 0 枚、用紙 0 枚");
        Tick(dlg, 0, true);
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 5 枚、用紙 2 枚");
        EXPECT_EQ(Rows(dlg), QStringList({"+1 行目  山田太郎  5枚", "-2 行目  佐藤花子  4枚"}));
    });
    EXPECT_FALSE(dlg.m_list.IsRowSelected(1));
}

TEST_F(MergeDialog, ProblemsNameTheRowAndColumnAndTheGoodRowsStayTicked) {
    m_answer = WriteCsv("氏名1,肩書き1,枚数\r\n"
                        "山田太郎,部長,1\r\n"
                        "\"佐藤\n花子\",課長,1\r\n"
                        "鈴木一郎,主任,abc\r\n"
                        "田中次郎,係長,2\r\n"
                        "高橋\U0010FFFD,社長,1\r\n");
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        const QStringList problems = d.Items(M::IDC_MERGE_PROBLEMS);
        EXPECT_TRUE(problems.contains("2 行目 1 列目: 改行は使えません"))
            << problems.join('|').toStdString();
        EXPECT_TRUE(
            problems.contains("3 行目 3 列目: 枚数「abc」は0から1000までの整数にしてください"))
            << problems.join('|').toStdString();
        const QStringList rows = Rows(dlg);
        EXPECT_TRUE(
            problems.contains("5 行目 1 列目: 印刷できない文字があります: \U0010FFFD (U+10FFFD)"))
            << problems.join('|').toStdString();
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[0], "+1 行目  山田太郎  1枚");
        EXPECT_TRUE(rows[1].startsWith("-2 行目") && rows[1].endsWith("※印刷できません"))
            << rows[1].toStdString();
        EXPECT_EQ(rows[2], "-3 行目  鈴木一郎  ※印刷できません");
        EXPECT_EQ(rows[3], "+4 行目  田中次郎  2枚");
        EXPECT_EQ(rows[4], "-5 行目  高橋\U0010FFFD  ※印刷できません");
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 3 枚、用紙 1 枚");
        // A row with a problem cannot be ticked back in.
        Tick(dlg, 2, true);
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 3 枚、用紙 1 枚");
    });
}

// One reading of a list: the dialog's job and zarvok-print's leave out the same rows for the
// same reasons, each said with its row and column, and print the same cards.
TEST_F(MergeDialog, TheDialogAndTheBatchToolPrintTheSameJobOfOneList) {
    m_profile.Set("Default", "シリアル", "No.%i");
    m_profile.Set("Default", "Initial", "1");
    m_profile.Set("Default", "Max", "100");
    m_profile.Set("Option", "Column", "2");
    m_profile.Set("Option", "Line", "1");
    const QString strCsv = WriteCsv("氏名1,電話,枚数\n"
                                    "山田太郎,03-1,1\n"
                                    "佐藤\U0010FFFD,03-2,2\n"
                                    "鈴木一郎,03-3\U0010FFFD,1\n"
                                    "田中次郎,03-4,x\n"
                                    "高橋三郎,03-5,2\n"
                                    "伊藤四郎,03-6,1,x\n");
    m_answer = strCsv;
    M dlg;
    QStringList problems;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        problems = d.Items(M::IDC_MERGE_PROBLEMS);
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 3 枚、用紙 2 枚");
    });
    EXPECT_EQ(problems,
              QStringList({"2 行目 1 列目: 印刷できない文字があります: \U0010FFFD (U+10FFFD)",
                           "3 行目 2 列目: 印刷できない文字があります: \U0010FFFD (U+10FFFD)",
                           "4 行目 3 列目: 枚数「x」は0から1000までの整数にしてください",
                           "6 行目 4 列目: 見出しより列が多くなっています"}));
    EXPECT_EQ(CardRows(dlg.m_list), (std::vector<int>{0, 4, 4}));

    QProcess tool;
    tool.start(ZARVOK_BIN_DIR "/zarvok-print",
               {"--profile", m_profile.Path(), "--merge", strCsv, "-"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QStringList errors =
        QString::fromUtf8(tool.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    const QString strName = "zarvok-print: '" + strCsv + "': ";
    EXPECT_EQ(errors,
              QStringList(
                  {strName + "row 2, column 1: no font draws '\U0010FFFD'; the row is "
                             "left out",
                   strName + "row 3, column 2: no font draws '\U0010FFFD'; the row is "
                             "left out",
                   strName + "row 4, column 3: 枚数 'x' is not a whole number from 0 to 1000; the "
                             "row is left out",
                   strName + "row 6, column 4: more cells than the header; the row is left out"}));
    const auto toolPages = PageTexts(ParseTrace(tool.readAllStandardOutput()));
    EXPECT_EQ(toolPages,
              (std::vector<QStringList>{{"No.1", "山田太郎", "03-1", "No.2", "高橋三郎", "03-5"},
                                        {"No.3", "高橋三郎", "03-5"}}));
    CProfileSheet sheet;
    sheet.ReadDesign();
    sheet.SetMerge(&dlg.m_list);
    EXPECT_EQ(PageTexts(TracePrint(sheet)), toolPages);
}

// A quoting fault is shown at its row and column with the rows that could be read.
TEST_F(MergeDialog, AQuotingFaultShowsItsRowAndTheRowsThatWereRead) {
    const struct {
        const char* pszName;
        QByteArray csv;
        QStringList rows;
        QString strProblem;
        QString strCounts;
    } cases[] = {
        {"a stray quote",
         "氏名1,枚数\n山田太郎,1\n佐藤 \"サトウ\" 花子,2\n鈴木一郎,3\n",
         {"+1 行目  山田太郎  1枚", "-2 行目  佐藤 \"サトウ\" 花子  ※印刷できません",
          "+3 行目  鈴木一郎  3枚"},
         "2 行目 1 列目: 引用符 (\") の使い方が正しくありません。引用符を含むｾﾙは全体を \" で囲み、"
         "中の \" は \"\" と書いてください",
         "名刺 4 枚、用紙 1 枚"},
        {"a quote never closed",
         "氏名1,枚数\n山田太郎,1\n\"佐藤花子,2\n鈴木一郎,3\n",
         {"+1 行目  山田太郎  1枚"},
         "2 行目 1 列目: 引用符 (\") が閉じていません。この行から後は読めません",
         "名刺 1 枚、用紙 1 枚"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_answer = WriteCsv(c.csv);
        M dlg;
        RunModal(dlg, [&](CDialogDriver& d) {
            d.Click(M::IDC_MERGE_CHOOSE);
            WaitLoaded(dlg);
            EXPECT_EQ(Rows(dlg), c.rows);
            EXPECT_EQ(d.Items(M::IDC_MERGE_PROBLEMS), QStringList({c.strProblem}));
            EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), c.strCounts);
        });
    }
}

TEST_F(MergeDialog, AHeaderThatNamesAnItemTwiceIsRefusedWithBothColumns) {
    m_answer = WriteCsv("氏名1,枚数,氏名1\n山田太郎,1,鈴木一郎\n");
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        EXPECT_EQ(
            d.Items(M::IDC_MERGE_PROBLEMS),
            QStringList(
                {"見出し 3 列目: 「氏名1」は 1 列目にもあります。どちらか一方にしてください"}));
        EXPECT_TRUE(Rows(dlg).isEmpty());
    });
}

TEST_F(MergeDialog, CloseWritesNothing) {
    m_answer = WriteCsv(kPeople);
    M dlg;
    const int nResult = RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        d.Click(IDCANCEL);
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(dlg.m_eAction, M::None);
    EXPECT_FALSE(QFile::exists(m_profile.Path()));
}

// The file is remembered for the current title once a job has started, not when the print
// dialog is cancelled; a view opened later loads it from there.
TEST_F(MergeDialog, TheFileIsRememberedOnlyWhenAJobStarts) {
    m_profile.Set("Option", "CurTitle", "Card");
    CPdfApp app(m_dir.filePath("cards.pdf"));
    CEditorHooks hooks;
    hooks.fnRunMerge = RunMergeDialog;
    SetEditorHooks(hooks);
    m_answer = WriteCsv(kPeople);
    {
        // The dialog alone starts nothing.
        M dlg;
        RunModal(dlg, [&](CDialogDriver& d) {
            d.Click(M::IDC_MERGE_CHOOSE);
            WaitLoaded(dlg);
            d.Click(M::IDC_MERGE_PRINT);
        });
        EXPECT_EQ(dlg.m_eAction, M::Print);
        EXPECT_FALSE(MergeFile("Card"));
    }
    bool bChoose = true;
    int nOpened = 0;
    // Outlives the views: the print dialog handler that counts into it stays set.
    int nJobs = 0;
    CDialog::SetModalHook([&](CDialog& dlg) {
        ++nOpened;
        CDialogDriver d(dlg);
        if (bChoose)
            d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(static_cast<M&>(dlg));
        EXPECT_EQ(d.Text(M::IDC_MERGE_FILE), *m_answer);
        d.Click(M::IDC_MERGE_PRINT);
    });
    {
        CZarvokView view;
        view.OnInitialUpdate();
        // Printing, the print dialog cancelled.
        CView::SetPrintDialogHandler([](CPrintInfo*) { return false; });
        view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
        EXPECT_EQ(nOpened, 1);
        EXPECT_FALSE(MergeFile("Card")) << "no job started";
        // Printing, the print dialog accepted.
        CView::SetPrintDialogHandler([&](CPrintInfo*) { return ++nJobs > 0; });
        bChoose = false;
        view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
        EXPECT_EQ(nJobs, 1);
        EXPECT_EQ(MergeFile("Card"), *m_answer);
        EXPECT_FALSE(MergeFile("Default"));
    }
    // Another view (the program started again) opens the remembered file.
    {
        CZarvokView view;
        view.OnInitialUpdate();
        view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
        EXPECT_EQ(nOpened, 3);
    }
    EXPECT_EQ(m_nFileDialogs, 2);
    CDialog::SetModalHook({});
    SetEditorHooks({});
}

// The ticks live while the program runs: closing and opening the dialog again keeps them; a
// file changed meanwhile is read afresh, all its rows ticked, and the dialog says so.
TEST_F(MergeDialog, TicksAreKeptUntilTheFileChanges) {
    CZarvokView view;
    view.OnInitialUpdate();
    CEditorHooks hooks;
    hooks.fnRunMerge = RunMergeDialog;
    SetEditorHooks(hooks);
    m_answer = WriteCsv(kPeople);
    std::function<void(M&, CDialogDriver&)> fnStep;
    CDialog::SetModalHook([&](CDialog& dlg) {
        CDialogDriver d(dlg);
        WaitLoaded(static_cast<M&>(dlg));
        fnStep(static_cast<M&>(dlg), d);
    });
    auto open = [&](std::function<void(M&, CDialogDriver&)> fn) {
        fnStep = std::move(fn);
        view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
    };
    open([&](M& dlg, CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        Tick(dlg, 0, false);
        d.Click(IDCANCEL);
    });
    open([&](M& dlg, CDialogDriver& d) {
        EXPECT_EQ(d.Text(M::IDC_MERGE_FILE), *m_answer);
        EXPECT_EQ(Rows(dlg), QStringList({"-1 行目  山田太郎  5枚", "+2 行目  佐藤花子  4枚"}));
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 4 枚、用紙 1 枚");
        EXPECT_TRUE(d.Items(M::IDC_MERGE_PROBLEMS).isEmpty());
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(MergeFile("Default"));
    // Another title has no list chosen.
    m_profile.Set("Option", "CurTitle", "Other");
    open([&](M&, CDialogDriver& d) {
        EXPECT_EQ(d.Text(M::IDC_MERGE_FILE), "");
        d.Click(IDCANCEL);
    });
    m_profile.Set("Option", "CurTitle", "Default");
    // Another title's visit did not lose them; the file changes now.
    WriteCsv(QByteArray(kPeople) + "鈴木一郎,主任,1\r\n");
    open([&](M& dlg, CDialogDriver& d) {
        EXPECT_EQ(Rows(dlg), QStringList({"+1 行目  山田太郎  5枚", "+2 行目  佐藤花子  4枚",
                                          "+3 行目  鈴木一郎  1枚"}));
        EXPECT_EQ(d.Items(M::IDC_MERGE_PROBLEMS),
                  QStringList({"ﾌｧｲﾙが変更されたため、印刷する行の選択を元に戻しました"}));
        d.Click(IDCANCEL);
    });
    open([&](M& dlg, CDialogDriver& d) {
        EXPECT_EQ(Rows(dlg).size(), 3);
        EXPECT_TRUE(d.Items(M::IDC_MERGE_PROBLEMS).isEmpty()) << "said once";
        d.Click(IDCANCEL);
    });
    CDialog::SetModalHook({});
    SetEditorHooks({});
}

// A list that could not be read had no ticks: once mended it opens without a word.
TEST_F(MergeDialog, AListMendedSinceItWasRefusedOpensWithoutAWord) {
    CZarvokView view;
    view.OnInitialUpdate();
    CEditorHooks hooks;
    hooks.fnRunMerge = RunMergeDialog;
    SetEditorHooks(hooks);
    m_answer = WriteCsv("氏名1,\"肩書き1\n");
    bool bFirst = true;
    QStringList problems;
    QStringList rows;
    CDialog::SetModalHook([&](CDialog& dlg) {
        CDialogDriver d(dlg);
        if (bFirst)
            d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(static_cast<M&>(dlg));
        problems = d.Items(M::IDC_MERGE_PROBLEMS);
        rows = Rows(dlg);
        d.Click(IDCANCEL);
    });
    view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
    EXPECT_EQ(
        problems,
        QStringList({"見出し 2 列目: 引用符 (\") が閉じていません。この行から後は読めません"}));
    WriteCsv(kPeople);
    bFirst = false;
    view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('|').toStdString();
    EXPECT_EQ(rows, QStringList({"+1 行目  山田太郎  5枚", "+2 行目  佐藤花子  4枚"}));
    CDialog::SetModalHook({});
    SetEditorHooks({});
}

TEST_F(MergeDialog, NothingToPrintIsRefusedAndWritesNothing) {
    m_answer = WriteCsv(kPeople);
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_PRINT);
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        Tick(dlg, 0, false);
        Tick(dlg, 1, false);
        d.Click(M::IDC_MERGE_PRINT);
        EXPECT_TRUE(d.IsOpen());
    });
    ASSERT_EQ(m_capture.m_records.size(), 2u);
    EXPECT_EQ(m_capture.m_records[0].strText, "印刷する名刺がありません。");
    EXPECT_TRUE(m_capture.m_records[1].bBeep);
    EXPECT_FALSE(QFile::exists(m_profile.Path()));
}

TEST_F(MergeDialog, TheViewCommandOpensTheDialogAndPrintPrintsWithTheFile) {
    CPdfApp app(m_dir.filePath("cards.pdf"));
    CZarvokView view;
    view.OnInitialUpdate();
    CEditorHooks hooks;
    hooks.fnRunMerge = RunMergeDialog;
    SetEditorHooks(hooks);
    m_answer = WriteCsv(kPeople);
    int nOpened = 0;
    CDialog::SetModalHook([&](CDialog& dlg) {
        ++nOpened;
        ASSERT_EQ(dlg.GetTemplateId(), M::IDD);
        EXPECT_EQ(dlg.GetSafeHwnd()->windowTitle(), "複数種類");
        CDialogDriver d(dlg);
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(static_cast<M&>(dlg));
        d.Click(M::IDC_MERGE_PRINT);
    });
    CCmdUI state(ID_INPUT_MULTIPLE);
    EXPECT_TRUE(view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_TRUE(state.m_bEnabled);
    EXPECT_TRUE(view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr));
    EXPECT_EQ(nOpened, 1);
    EXPECT_EQ(app.m_nJobs, 1);
    // Nine cards, eight to a sheet.
    EXPECT_EQ(app.m_nMaxPage, 2);
    EXPECT_EQ(view.m_sheet.GetMerge(), nullptr) << "the sheet is its own again";
    EXPECT_TRUE(app.m_messages.isEmpty()) << app.m_messages.join('|').toStdString();
    const QString strPdf = m_dir.filePath("cards.pdf");
    ASSERT_EQ(PdfPageCount(strPdf), 2);
    // Five of 山田太郎, then four of 佐藤花子: three on the first sheet, the rest on the second.
    EXPECT_EQ(PdfWords(strPdf, 1).count("山田太郎"), 5);
    EXPECT_EQ(PdfWords(strPdf, 1).count("佐藤花子"), 3);
    EXPECT_EQ(PdfWords(strPdf, 2).count("佐藤花子"), 1);
    EXPECT_EQ(MergeFile("Default"), *m_answer);

    // zarvok-print draws the same job, page for page, word for word, in the same places.
    const QString strTool = m_dir.filePath("tool.pdf");
    QProcess tool;
    tool.start(ZARVOK_BIN_DIR "/zarvok-print",
               {"--profile", m_profile.Path(), "--paper", "A4", "--merge", *m_answer, strTool});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_EQ(PdfPageCount(strTool), 2);
    for (int nPage = 1; nPage <= 2; ++nPage) {
        const QStringList words = PdfWordBoxes(strPdf, nPage);
        EXPECT_FALSE(words.isEmpty());
        EXPECT_EQ(PdfWordBoxes(strTool, nPage), words) << "page " << nPage;
    }

    // While the item dialog is open the command is off and does nothing.
    view.SetItemDialogOpen(1);
    EXPECT_TRUE(view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_FALSE(state.m_bEnabled);
    view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
    EXPECT_EQ(nOpened, 1);
    CDialog::SetModalHook({});
    SetEditorHooks({});
}

// A remembered file that is not a list, or too big, is refused with the reason while the
// dialog opens; nothing waits for a FIFO's writer or reads an endless device.
TEST_F(MergeDialog, ARememberedFileThatIsNoListIsRefusedWithItsReason) {
    const QString strFifo = m_dir.filePath("fifo.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    const QString strBig = m_dir.filePath("big.csv");
    {
        QFile big(strBig);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(200000000));
    }
    const struct {
        QString strPath;
        QString strProblem;
    } cases[] = {
        {strFifo, "ﾌｧｲﾙ: ﾌｧｲﾙではなく名前付きﾊﾟｲﾌﾟ (FIFO)です"},
        {"/dev/zero", "ﾌｧｲﾙ: ﾌｧｲﾙではなくﾃﾞﾊﾞｲｽです"},
        {m_dir.path(), "ﾌｧｲﾙ: ﾌｧｲﾙではなくﾌｫﾙﾀﾞです"},
        {strBig, "ﾌｧｲﾙ: ﾌｧｲﾙが大きすぎます (200,000,000 ﾊﾞｲﾄ、167,772,160 ﾊﾞｲﾄまで)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strPath.toStdString());
        m_profile.Set("Default", "MergeFile", c.strPath);
        M dlg;
        RunModal(dlg, [&](CDialogDriver& d) {
            WaitLoaded(dlg);
            EXPECT_EQ(d.Text(M::IDC_MERGE_FILE), c.strPath);
            EXPECT_EQ(d.Items(M::IDC_MERGE_PROBLEMS), QStringList({c.strProblem}));
            EXPECT_TRUE(Rows(dlg).isEmpty());
            EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "ﾌｧｲﾙを選んでください");
            d.Click(M::IDC_MERGE_PRINT);
            EXPECT_TRUE(d.IsOpen());
        });
        EXPECT_EQ(dlg.m_eAction, M::None);
    }
}

// A big list loads on its own thread: the window's events go on meanwhile, a progress bar
// and 中止 show, and ticks change the counts at once afterwards.
TEST_F(MergeDialog, ABigListLoadsWhileTheWindowGoesOn) {
    QByteArray csv = "氏名1,肩書き1,枚数\r\n";
    const int nPeople = 300000;
    csv.reserve(nPeople * 32);
    for (int i = 0; i < nPeople; ++i)
        csv += "人" + QByteArray::number(i) + ",部長," + QByteArray::number(1 + i % 3) + "\r\n";
    m_answer = WriteCsv(csv);
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        int nTicks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++nTicks; });
        timer.start(0);
        d.Click(M::IDC_MERGE_CHOOSE);
        // Back from the click before the list is read.
        EXPECT_TRUE(dlg.IsLoading());
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "読み込み中...");
        EXPECT_FALSE(dlg.GetDlgItem(M::IDC_MERGE_PROGRESS)->isHidden());
        EXPECT_FALSE(dlg.GetDlgItem(M::IDC_MERGE_STOP)->isHidden());
        WaitLoaded(dlg);
        timer.stop();
        EXPECT_GT(nTicks, 0);
        EXPECT_TRUE(dlg.GetDlgItem(M::IDC_MERGE_PROGRESS)->isHidden());
        EXPECT_TRUE(dlg.GetDlgItem(M::IDC_MERGE_STOP)->isHidden());
        // 100,000 of each of 1, 2 and 3 copies; eight cards to a sheet.
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 600000 枚、用紙 75000 枚");
        QAbstractItemModel* pModel = RowModel(dlg);
        ASSERT_EQ(pModel->rowCount(), nPeople);
        EXPECT_EQ(pModel->index(nPeople - 1, 0).data().toString(),
                  QString("%1 行目  人%2  3枚").arg(nPeople).arg(nPeople - 1));
        Tick(dlg, nPeople - 2, false);
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "名刺 599998 枚、用紙 75000 枚");
    });
}

TEST_F(MergeDialog, StopEndsTheLoadAndLeavesNoList) {
    QByteArray csv = "氏名1\n";
    for (int i = 0; i < 200000; ++i)
        csv += "name" + QByteArray::number(i) + "\n";
    m_answer = WriteCsv(csv);
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        ASSERT_TRUE(dlg.IsLoading());
        d.Click(M::IDC_MERGE_STOP);
        EXPECT_FALSE(dlg.IsLoading());
        // What the stopped load had queued changes nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(d.Items(M::IDC_MERGE_PROBLEMS), QStringList({"ﾌｧｲﾙ: 読み込みを中止しました"}));
        EXPECT_TRUE(Rows(dlg).isEmpty());
        EXPECT_EQ(d.Text(M::IDC_MERGE_COUNTS), "ﾌｧｲﾙを選んでください");
        EXPECT_TRUE(dlg.GetDlgItem(M::IDC_MERGE_STOP)->isHidden());
        // The same file chosen again loads in full.
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        EXPECT_EQ(Rows(dlg).size(), 200000);
    });
}

TEST_F(MergeDialog, ControlCharactersOfTheListAreShownByTheirCode) {
    m_answer = WriteCsv("氏名1,\x1b[2J,枚数\n\x1b]0;x\x07,1\n山田,2,\x1b[5m\n");
    M dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(dlg);
        EXPECT_EQ(
            d.Items(M::IDC_MERGE_PROBLEMS),
            QStringList({"見出し 2 列目: 「\\x1B[2J」という項目はありません",
                         "2 行目 3 列目: 枚数「\\x1B[5m」は0から1000までの整数にしてください"}));
        EXPECT_EQ(Rows(dlg),
                  QStringList({"+1 行目  \\x1B]0;x\\x07  1枚", "-2 行目  山田  ※印刷できません"}));
    });
}

} // namespace

namespace {

// Once the dialog has been used with a list, the window shows the ticked people's job on the
// title's cards, page by page as it prints (never while printing the title itself), until
// 一覧を使わない.
TEST_F(MergeDialog, TheWindowShowsTheTickedPeoplesJobUntilTheListIsLeft) {
    m_profile.Set("Default", "氏名1", "見本");
    CZarvokView view;
    view.OnInitialUpdate();
    CEditorHooks hooks;
    hooks.fnRunMerge = RunMergeDialog;
    SetEditorHooks(hooks);
    m_answer = WriteCsv(kPeople);
    CDialog::SetModalHook([&](CDialog& dlg) {
        CDialogDriver d(dlg);
        d.Click(M::IDC_MERGE_CHOOSE);
        WaitLoaded(static_cast<M&>(dlg));
        Tick(static_cast<M&>(dlg), 0, false);
        d.Click(IDCANCEL);
    });
    CCmdUI state(ID_INPUT_MERGE_OFF);
    EXPECT_TRUE(view.OnCmdMsg(ID_INPUT_MERGE_OFF, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_FALSE(state.m_bEnabled) << "no list yet";
    EXPECT_EQ(Texts(TraceDraw(view)).count("見本"), 8);

    view.OnCmdMsg(ID_INPUT_MULTIPLE, CN_COMMAND, nullptr);
    const QStringList screen = Texts(TraceDraw(view));
    // Her four cards, the rest of the sheet blank.
    EXPECT_EQ(screen.count("佐藤花子"), 4) << screen.join('|').toStdString();
    EXPECT_EQ(screen.count("見本"), 0);
    EXPECT_FALSE(MergeFile("Default")) << "no job was started";
    EXPECT_TRUE(view.OnCmdMsg(ID_INPUT_MERGE_OFF, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_TRUE(state.m_bEnabled);
    // Printing the title prints its own texts.
    const QStringList printed = Texts(TracePrint(view, 1, 1));
    EXPECT_EQ(printed.count("見本"), 8);
    EXPECT_EQ(printed.count("佐藤花子"), 0);
    EXPECT_EQ(Texts(TraceDraw(view)).count("佐藤花子"), 4) << "the window shows it again";
    // Another title, and the item dialog, show the title's own texts.
    m_profile.Set("Option", "CurTitle", "Other");
    m_profile.Set("Other", "氏名1", "別");
    EXPECT_EQ(Texts(TraceDraw(view)).count("別"), 8);
    m_profile.Set("Option", "CurTitle", "Default");
    view.SetItemDialogOpen(1);
    EXPECT_EQ(Texts(TraceDraw(view)).count("見本"), 1);
    view.SetItemDialogOpen(0);

    // Left: the title's texts again, and no remembered file.
    view.OnCmdMsg(ID_INPUT_MERGE_OFF, CN_COMMAND, nullptr);
    EXPECT_EQ(Texts(TraceDraw(view)).count("見本"), 8);
    EXPECT_EQ(MergeFile("Default"), QString());
    EXPECT_TRUE(view.OnCmdMsg(ID_INPUT_MERGE_OFF, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_FALSE(state.m_bEnabled);
    CDialog::SetModalHook({});
    SetEditorHooks({});
}

} // namespace
