// Reading a merge list: encodings, RFC 4180 quoting and the problems of rows and cells.
#include "settings/MergeList.h"
#include "settings/Cp932.h"
#include "view/MergeJob.h"

#include "view/ControlText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// One row's texts for the items asked, "-" for an item the header does not name.
QStringList RowTexts(const CMergeList& list, int nRow, const QStringList& items) {
    QStringList texts;
    for (const QString& strItem : items) {
        bool bHas = false;
        // GetText sets bHas, so it has to run before the choice below; an empty cell under a known
        // header gives an empty text, not the dash.
        const QString strText = list.GetText(nRow, strItem, &bHas);
        texts << (bHas ? strText : u"-"_s);
    }
    return texts;
}

// The row of each card of the job, card by card (for small jobs).
std::vector<int> CardRows(const CMergeList& list) {
    const CMergeJob job(list);
    std::vector<int> rows;
    for (std::int64_t k = 0; k < job.GetCardCount(); ++k)
        rows.push_back(job.RowOfCard(k));
    // One past the last card is answered with -1, and the count the list keeps itself has to agree
    // with the job's, whatever was ticked before.
    EXPECT_EQ(job.RowOfCard(job.GetCardCount()), -1);
    EXPECT_EQ(list.GetCardCount(), job.GetCardCount());
    return rows;
}

// Writes each problem as kind@row,column:detail, joined by blanks. Rows and columns count from 1
// and row 0 is the header, so 7@2,2:abc is kind 7 in the second cell of the second data row. The
// kind is the number of the enumerator: a change of the order in EKind changes the expected
// strings.
QString ProblemsText(const CMergeList& list) {
    QStringList out;
    for (const CMergeProblem& p : list.GetProblems())
        out << QString("%1@%2,%3:%4").arg(int(p.eKind)).arg(p.nRow).arg(p.nColumn).arg(p.strDetail);
    return out.join(' ');
}

class MergeListTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Each call replaces the same list.csv; Truncate keeps the tail of a longer list before it
    // from staying behind. The QFile closes as the function returns, so the bytes are written out
    // before Load opens the path.
    QString Write(const QByteArray& bytes) {
        const QString strPath = m_dir.filePath("list.csv");
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return strPath;
    }
};

TEST_F(MergeListTest, CellsAndProblems) {
    const QByteArray sjisName = Cp932::Encode(u"山田太郎"_s);
    const QByteArray sjisHeader = Cp932::Encode(u"氏名1,電話"_s);
    // One byte more than a cell may have; the row after it, with 259, is still usable.
    const QByteArray longCell(260, 'a');
    // A problem inside a row costs that row alone: the file still loads, and the row stays
    // readable with its texts. Missing cells at the end of a row are empty, while one cell more
    // than the header has makes the row unusable.
    const struct {
        const char* pszName;
        QByteArray bytes;
        // Per data row: 氏名1, 電話, copies, usable.
        std::vector<QStringList> rows;
        // Without a 枚数 column each row has one copy, and so has a row whose 枚数 cell is empty. The
        // numbers 0, 3 and 1000 are taken as they are; abc and 1001 are reported, leave the row
        // unusable and make GetCopies give 1.
        std::vector<int> copies;
        std::vector<bool> usable;
        QString strProblems;
    } cases[] = {
        {"plain LF",
         u"氏名1,電話\n山田,03-1\n鈴木,03-2\n"_s.toUtf8(),
         {{"山田", "03-1"}, {"鈴木", "03-2"}},
         {1, 1},
         {true, true},
         ""},
        {"CRLF, no last line break",
         u"氏名1,電話\r\n山田,03-1\r\n鈴木,03-2"_s.toUtf8(),
         {{"山田", "03-1"}, {"鈴木", "03-2"}},
         {1, 1},
         {true, true},
         ""},
        {"byte-order mark",
         "\xEF\xBB\xBF" + u"氏名1,電話\n山田,1\n"_s.toUtf8(),
         {{"山田", "1"}},
         {1},
         {true},
         ""},
        {"CP932",
         sjisHeader + "\r\n" + sjisName + ",03\r\n",
         {{"山田太郎", "03"}},
         {1},
         {true},
         ""},
        {"quotes, commas, blanks",
         u"氏名1,電話\n\"山田, 太郎\",\"say \"\"hi\"\"\"\n  a , b \n"_s.toUtf8(),
         {{"山田, 太郎", "say \"hi\""}, {"  a ", " b "}},
         {1, 1},
         {true, true},
         ""},
        {"empty and missing cells",
         u"氏名1,電話\n,03\n山田\n\"\",\"\"\n"_s.toUtf8(),
         {{"", "03"}, {"山田", ""}, {"", ""}},
         {1, 1, 1},
         {true, true, true},
         ""},
        {"header without an item",
         u"氏名1,会社\n山田,A社\n"_s.toUtf8(),
         {{"山田", "-"}},
         {1},
         {true},
         "2@0,2:会社"},
        {"too many cells",
         u"氏名1,電話\n山田,1,2\n鈴木,2\n"_s.toUtf8(),
         {{"山田", "1"}, {"鈴木", "2"}},
         {1, 1},
         {false, true},
         "3@1,3:"},
        {"line break in a cell",
         u"氏名1,電話\n\"山田\r\n太郎\",1\n鈴木,2\n"_s.toUtf8(),
         {{"山田\r\n太郎", "1"}, {"鈴木", "2"}},
         {1, 1},
         {false, true},
         "4@1,1:"},
        {"260 bytes",
         "氏名1,電話\n" + longCell + ",1\n" + longCell.left(259) + ",2\n",
         {{QString(longCell), "1"}, {QString(longCell.left(259)), "2"}},
         {1, 1},
         {false, true},
         "5@1,1:"},
        {"copies",
         u"氏名1,枚数\nA,3\nB,abc\nC,1001\nD,0\nE,\nF,1000\n"_s.toUtf8(),
         {{"A", "-"}, {"B", "-"}, {"C", "-"}, {"D", "-"}, {"E", "-"}, {"F", "-"}},
         {3, 1, 1, 0, 1, 1000},
         {true, false, false, true, true, true},
         "7@2,2:abc 7@3,2:1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMergeList list;
        ASSERT_TRUE(list.Load(Write(c.bytes)));
        ASSERT_EQ(list.GetRowCount(), int(c.rows.size()));
        EXPECT_EQ(ProblemsText(list), c.strProblems);
        for (int r = 0; r < list.GetRowCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(RowTexts(list, r, {u"氏名1"_s, u"電話"_s}), c.rows[size_t(r)]);
            EXPECT_EQ(list.GetCopies(r), c.copies[size_t(r)]);
            EXPECT_EQ(list.IsRowUsable(r), c.usable[size_t(r)]);
            // After a load the ticks follow usability: rows with a problem start unticked, the
            // others ticked.
            EXPECT_EQ(list.IsRowSelected(r), c.usable[size_t(r)]);
        }
    }
}

TEST_F(MergeListTest, FilesThatCannotBeUsed) {
    // Without a readable header, or with bytes that fit neither encoding, the whole file is
    // refused: Load gives false, one problem tells why and no row is kept.
    const struct {
        const char* pszName;
        QByteArray bytes;
        CMergeProblem::EKind eKind;
    } cases[] = {
        {"empty", "", CMergeProblem::NotCsv},
        {"only blank lines", "\r\n\n", CMergeProblem::NotCsv},
        {"open quote in the header", u"氏名1,\"電話\n山田\n"_s.toUtf8(), CMergeProblem::OpenQuote},
        {"quote inside a header cell", u"氏\"名1\n山田\n"_s.toUtf8(), CMergeProblem::StrayQuote},
        {"neither UTF-8 nor CP932", "\x81\x20\xff,\n", CMergeProblem::NotCsv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMergeList list;
        EXPECT_FALSE(list.Load(Write(c.bytes)));
        ASSERT_EQ(list.GetProblems().size(), 1u);
        EXPECT_EQ(list.GetProblems()[0].eKind, c.eKind);
        EXPECT_EQ(list.GetRowCount(), 0);
    }
    CMergeList list;
    // A path with no file is told apart from a file with unusable content, and its problem has to
    // carry a detail text.
    EXPECT_FALSE(list.Load(m_dir.filePath("none.csv")));
    ASSERT_EQ(list.GetProblems().size(), 1u);
    EXPECT_EQ(list.GetProblems()[0].eKind, CMergeProblem::CannotRead);
    EXPECT_FALSE(list.GetProblems()[0].strDetail.isEmpty());
}

// A quoting fault names its row and column; inside one record it leaves only that row out, a
// quote that never closes the rows from its own on.
TEST_F(MergeListTest, QuotingFaultsNameTheirRowAndColumn) {
    // Text outside the quotes is kept in the cell, so the row can still be shown. The raw cell
    // "c"""d opens, takes c, turns the doubled quote into one, closes, and then has d appended:
    // the text is c"d, and the fault is kind 11 in column 1.
    const struct {
        const char* pszName;
        QString strCsv;
        QStringList names; // 氏名1 of each row read
        std::vector<bool> usable;
        // A row reports its first stray quote alone: a"b,c"d gives 11@1,1 and nothing for column
        // 2. An open quote outranks a stray one in the same row, so B"b,"03 gives just 12@2,2, and
        // the rows from there to the end are missing, not merely unusable.
        QString strProblems;
    } cases[] = {
        {"a quote inside a cell",
         u"氏名1,電話\nA,1\n山田 \"ヤマ\" 太郎,2\nC,3\n"_s,
         {"A", u"山田 \"ヤマ\" 太郎"_s, "C"},
         {true, false, true},
         "11@2,1:"},
        {"text after the closing quote",
         u"氏名1,電話\r\nA,1\r\nB,\"03\"x\r\nC,3\r\n"_s,
         {"A", "B", "C"},
         {true, false, true},
         "11@2,2:"},
        {"a blank after the closing quote",
         u"氏名1,電話\n\"A\" ,1\nB,2\n"_s,
         {"A ", "B"},
         {false, true},
         "11@1,1:"},
        {"a blank before the opening quote",
         u"氏名1,電話\nA, \"1\"\nB,2\n"_s,
         {"A", "B"},
         {false, true},
         "11@1,2:"},
        {"two faults in a row are one",
         u"氏名1,電話\na\"b,c\"d\nB,2\n"_s,
         {"a\"b", "B"},
         {false, true},
         "11@1,1:"},
        {"faults in two rows",
         u"氏名1\na\"\nB\n\"c\"\"\"d\n"_s,
         {"a\"", "B", "c\"d"},
         {false, true, false},
         "11@1,1: 11@3,1:"},
        {"a quote that never closes",
         u"氏名1,電話\nA,1\nB,\"03\nC,3\nD,4\n"_s,
         {"A"},
         {true},
         "12@2,2:"},
        {"never closed, after a fault of its own row",
         u"氏名1,電話\nA,1\nB\"b,\"03\nC,3\n"_s,
         {"A"},
         {true},
         "12@2,2:"},
        {"doubled quotes and quoted line breaks are no fault",
         u"氏名1,電話\n\"a\"\"b\",\"1\n2\"\nB,2\n"_s,
         {"a\"b", "B"},
         {false, true},
         "4@1,2:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMergeList list;
        ASSERT_TRUE(list.Load(Write(c.strCsv.toUtf8())));
        EXPECT_EQ(ProblemsText(list), c.strProblems);
        ASSERT_EQ(list.GetRowCount(), int(c.names.size()));
        for (int r = 0; r < list.GetRowCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(list.GetText(r, u"氏名1"_s, nullptr), c.names[r]);
            EXPECT_EQ(list.IsRowUsable(r), c.usable[size_t(r)]);
        }
    }
}

// A header that names an item or 枚数 twice is refused, naming both columns: either could be
// the one meant. Names of no item may repeat; they are only reported.
TEST_F(MergeListTest, AnItemNamedTwiceIsRefusedWithBothColumns) {
    // The problem sits at the later of the two columns, and nOtherColumn names the earlier. With
    // 電話 three times the first repeat is the one reported: column 2 against column 1, and nothing
    // for column 3.
    const struct {
        const char* pszName;
        QString strCsv;
        bool bLoads;
        QString strProblems; // kind@row,column:detail/other column
    } cases[] = {
        {"an item", u"氏名1,電話,氏名1\nA,1,B\n"_s, false, u"13@0,3:氏名1/1"_s},
        {"枚数", u"枚数,氏名1,枚数\n1,A,2\n"_s, false, u"13@0,3:枚数/1"_s},
        {"the first twice of three", u"電話,電話,電話\n1,2,3\n"_s, false, u"13@0,2:電話/1"_s},
        {"a name of no item", u"会社,氏名1,会社\nX,A,Y\n"_s, true, u"2@0,1:会社/0 2@0,3:会社/0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMergeList list;
        EXPECT_EQ(list.Load(Write(c.strCsv.toUtf8())), c.bLoads);
        QStringList problems;
        for (const CMergeProblem& p : list.GetProblems())
            problems << QString("%1@%2,%3:%4/%5")
                            .arg(int(p.eKind))
                            .arg(p.nRow)
                            .arg(p.nColumn)
                            .arg(p.strDetail)
                            .arg(p.nOtherColumn);
        EXPECT_EQ(problems.join(' '), c.strProblems);
        EXPECT_EQ(list.GetRowCount(), c.bLoads ? 1 : 0);
    }
}

// Either column of the two may be anywhere in the header, and the file in either encoding.
TEST_F(MergeListTest, AnItemNamedTwiceAwayFromTheFirstColumnIsRefused) {
    // In 会社,電話,電話 the unknown name in column 1 is not listed beside the refusal: the one problem
    // left is the repeated item's.
    const struct {
        const char* pszName;
        QByteArray csv;
        QString strProblems; // kind@row,column:detail/other column
    } cases[] = {
        {"an item", u"電話,氏名1,肩書き1,氏名1\n1,A,x,B\n"_s.toUtf8(), u"13@0,4:氏名1/2"_s},
        {"枚数", u"氏名1,枚数,電話,枚数\nA,1,2,3\n"_s.toUtf8(), u"13@0,4:枚数/2"_s},
        {"side by side after a name of no item", u"会社,電話,電話\nX,1,2\n"_s.toUtf8(),
         u"13@0,3:電話/2"_s},
        {"Shift-JIS", Cp932::Encode(u"電話,氏名1,氏名1\r\n1,山田,鈴木\r\n"_s), u"13@0,3:氏名1/2"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMergeList list;
        EXPECT_FALSE(list.Load(Write(c.csv)));
        QStringList problems;
        for (const CMergeProblem& p : list.GetProblems())
            problems << QString("%1@%2,%3:%4/%5")
                            .arg(int(p.eKind))
                            .arg(p.nRow)
                            .arg(p.nColumn)
                            .arg(p.strDetail)
                            .arg(p.nOtherColumn);
        EXPECT_EQ(problems.join(' '), c.strProblems);
        EXPECT_EQ(list.GetRowCount(), 0);
        EXPECT_TRUE(list.GetItems().isEmpty());
    }
}

TEST_F(MergeListTest, CardRowsFollowCopiesSelectionAndProblems) {
    CMergeList list;
    // Row by row: A twice, B once, C three times with a missing cell, D no copy, E with a bad
    // number, F with one cell too many.
    ASSERT_TRUE(list.Load(
        Write(u"枚数,氏名1,肩書き1\n2,A,x\n1,B,y\n3,C\n0,D\nabc,E\n1,F,,z\n"_s.toUtf8())));
    EXPECT_EQ(list.GetItems(), QStringList({u"氏名1"_s, u"肩書き1"_s}));
    // Two cards of row 0, one of row 1, three of row 2; rows 3 to 5 give none.
    EXPECT_EQ(CardRows(list), std::vector<int>({0, 0, 1, 2, 2, 2}));
    list.SetRowSelected(1, false);
    list.SetRowSelected(4, true); // a row with a problem never prints
    EXPECT_EQ(CardRows(list), std::vector<int>({0, 0, 2, 2, 2}));
    // Starts as true, so the false below must have been written by the call.
    bool bHas = true;
    EXPECT_EQ(list.GetText(0, u"電話"_s, &bHas), "");
    EXPECT_FALSE(bHas);
    // C's row ends before this column, but the header has it: the text is empty and bHas true.
    EXPECT_EQ(list.GetText(2, u"肩書き1"_s, &bHas), "");
    EXPECT_TRUE(bHas);
}

// What is not a regular file is refused at once, without waiting for a writer or reading an
// endless device, and so is a list above the limit, with its size.
// What the list cannot see itself (characters no font draws) leaves rows out as its own
// problems do: unticked for good, counted out of the job, listed in row order.
TEST_F(MergeListTest, RowsLeftOutFromOutsideJoinTheListsOwnProblems) {
    CMergeList list;
    ASSERT_TRUE(list.Load(Write(u"枚数,氏名1,電話\n2,A,1\nx,B,2\n1,C,3\n3,D,4\n"_s.toUtf8())));
    // Items are counted from 0 without 枚数, columns from 1 with it; an index past the last item
    // gives 0.
    EXPECT_EQ(list.GetItemColumn(0), 2);
    EXPECT_EQ(list.GetItemColumn(1), 3);
    EXPECT_EQ(list.GetItemColumn(2), 0);
    CMergeProblem p;
    p.eKind = CMergeProblem::NoGlyph;
    // Rows of a problem count from 1, so this is D, index 3 in the calls below.
    p.nRow = 4;
    p.nColumn = 3;
    p.strDetail = "d";
    CMergeProblem q = p;
    q.nRow = 1;
    q.nColumn = 2;
    q.strDetail = "a";
    // A is unticked before it is left out, so its two copies must not be taken off the count a
    // second time; CardRows compares the list's count with the job's.
    list.SetRowSelected(0, false);
    // Handed over with row 4 before row 1: the list has to sort them in around its own problem of
    // row 2.
    list.LeaveOut({p, q});
    EXPECT_EQ(ProblemsText(list), "6@1,2:a 7@2,1:x 6@4,3:d");
    EXPECT_EQ(CardRows(list), std::vector<int>({2}));
    // A row left out cannot be ticked again, just like one with a problem the list found itself.
    list.SetRowSelected(0, true);
    list.SetRowSelected(3, true);
    EXPECT_FALSE(list.IsRowUsable(0));
    EXPECT_FALSE(list.IsRowUsable(3));
    EXPECT_EQ(CardRows(list), std::vector<int>({2}));
}

TEST_F(MergeListTest, FilesThatAreNotListsAreRefusedWithoutBlocking) {
    const QByteArray fifo = QFile::encodeName(m_dir.filePath("fifo.csv"));
    // No process has the other end open, so a plain blocking open for reading would hang the test
    // in LoadFile.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray socketPath = QFile::encodeName(m_dir.filePath("socket.csv"));
    const int nSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, since the path needs a closing zero byte, which the cleared addr supplies.
    ASSERT_LT(size_t(socketPath.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // 200 MB that take no room on the disk.
    const QString strBig = m_dir.filePath("big.csv");
    {
        QFile big(strBig);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("氏名1\n");
        ASSERT_TRUE(big.resize(200000000));
    }
    const QString strLimit = m_dir.filePath("limit.csv");
    {
        QFile limit(strLimit);
        ASSERT_TRUE(limit.open(QIODevice::WriteOnly));
        ASSERT_TRUE(limit.resize(CMergeList::kMaxFileBytes + 1));
    }
    // What is no regular file is named by eFile and has size 0; a regular file above the limit has
    // OtherKind and its size in bytes.
    const struct {
        const char* pszName;
        QByteArray path;
        CMergeProblem::EKind eKind;
        CMergeProblem::EFileKind eFile;
        std::int64_t nSize;
    } cases[] = {
        {"FIFO", fifo, CMergeProblem::NotAFile, CMergeProblem::Fifo, 0},
        {"endless device", "/dev/zero", CMergeProblem::NotAFile, CMergeProblem::CharDevice, 0},
        {"directory", QFile::encodeName(m_dir.path()), CMergeProblem::NotAFile,
         CMergeProblem::Directory, 0},
        {"socket", socketPath, CMergeProblem::NotAFile, CMergeProblem::Socket, 0},
        {"200 MB", QFile::encodeName(strBig), CMergeProblem::TooBig, CMergeProblem::OtherKind,
         200000000},
        {"one byte above the limit", QFile::encodeName(strLimit), CMergeProblem::TooBig,
         CMergeProblem::OtherKind, CMergeList::kMaxFileBytes + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMergeList list;
        EXPECT_FALSE(list.LoadFile(c.path));
        ASSERT_EQ(list.GetProblems().size(), 1u) << ProblemsText(list).toStdString();
        const CMergeProblem& problem = list.GetProblems()[0];
        EXPECT_EQ(problem.eKind, c.eKind) << ProblemsText(list).toStdString();
        EXPECT_EQ(problem.eFile, c.eFile);
        EXPECT_EQ(problem.nSize, c.nSize);
        EXPECT_EQ(list.GetRowCount(), 0);
    }
    ::close(nSocket);
}

TEST_F(MergeListTest, AListAtTheLimitIsRead) {
    // Rows of 64 bytes up to the limit exactly.
    const QByteArray row = QByteArray(61, 'x') + ",1\n";
    QByteArray bytes = "氏名1,枚数\n";
    // The header takes 15 bytes in UTF-8: 6 for 氏名, 1 for the digit, 1 for the comma, 6 for 枚数 and
    // 1 for the line break. 48 letters y and a line break fill up to 64, as a first data row
    // without a 枚数 cell.
    bytes += QByteArray(int(64 - bytes.size() - 1), 'y') + "\n";
    ASSERT_EQ(bytes.size(), 64);
    const QString strPath = m_dir.filePath("limit.csv");
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The first 64 bytes are the header and the y row, so one row fewer fits. This comes out even
    // just when the limit is a multiple of 64, which the size check below confirms.
    const int nRows = int(CMergeList::kMaxFileBytes / 64) - 1;
    QByteArray block;
    for (int i = 0; i < 4096; ++i)
        block += row;
    for (int i = 0; i < nRows / 4096; ++i)
        file.write(block);
    for (int i = 0; i < nRows % 4096; ++i)
        file.write(row);
    file.close();
    ASSERT_EQ(QFileInfo(strPath).size(), CMergeList::kMaxFileBytes);
    CMergeList list;
    ASSERT_TRUE(list.Load(strPath)) << ProblemsText(list).toStdString();
    // The second line has one cell, which is text in the 氏名1 column.
    EXPECT_EQ(list.GetRowCount(), nRows + 1);
    EXPECT_EQ(list.GetCardCount(), std::int64_t(nRows) + 1);
    bool bHas = false;
    // The y row is index 0, so index nRows is the last one: it arrived whole.
    EXPECT_EQ(list.GetText(nRows, u"氏名1"_s, &bHas), QString(61, 'x'));
}

TEST_F(MergeListTest, AJobOfAThousandCopiesOfAMillionPeopleNeedsNoIntegerPerCard) {
    QByteArray bytes = "氏名1,枚数\n";
    bytes.reserve(16 * 1000000);
    // Each thousandth person has no copies, which leaves 999000 people with 1000 each: 999,000,000
    // cards, about 4 GB if each took a 32-bit number.
    for (int i = 0; i < 1000000; ++i)
        bytes += (i % 1000 == 999 ? "Z,0\n" : "A,1000\n");
    CMergeList list;
    ASSERT_TRUE(list.Load(Write(bytes)));
    const std::int64_t nCards = std::int64_t(999000) * 1000;
    EXPECT_EQ(list.GetCardCount(), nCards);
    const CMergeJob job(list);
    ASSERT_EQ(job.GetCardCount(), nCards);
    // Card k of the people before the first with no copies: row k / 1000.
    for (const std::int64_t k :
         {std::int64_t(0), std::int64_t(999), std::int64_t(1000), std::int64_t(998999)}) {
        EXPECT_EQ(job.RowOfCard(k), int(k / 1000)) << k;
    }
    // Rows 999, 1999 … print nothing: card 999000 is row 1000's first.
    EXPECT_EQ(job.RowOfCard(999000), 1000);
    EXPECT_EQ(job.RowOfCard(nCards - 1), 999998);
    EXPECT_EQ(job.RowOfCard(nCards), -1);
    // Ticks change the count at once, and the job taken after them.
    list.SetRowSelected(0, false);
    // The same untick twice takes the 1000 copies off once.
    list.SetRowSelected(0, false);
    list.SetRowSelected(999, false); // no copies: no change
    EXPECT_EQ(list.GetCardCount(), nCards - 1000);
    EXPECT_EQ(CMergeJob(list).RowOfCard(0), 1);
}

TEST_F(MergeListTest, TheFileNameIsTakenAsItsBytes) {
    // The bytes ff and fe occur in no UTF-8 text, so a name passed through QString might not come
    // back the same; the file is made with open and loaded by its bytes.
    const QByteArray path = QFile::encodeName(m_dir.path()) + "/\xff\xfe list.csv";
    QFile file;
    const int nFd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(nFd, 0);
    const QByteArray bytes = u"氏名1\n山田\n"_s.toUtf8();
    ASSERT_EQ(::write(nFd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(nFd);
    CMergeList list;
    ASSERT_TRUE(list.LoadFile(path)) << ProblemsText(list).toStdString();
    EXPECT_EQ(RowTexts(list, 0, {u"氏名1"_s}), QStringList({u"山田"_s}));
}

TEST(ControlText, ControlsAreShownByTheirCode) {
    // Control characters become \x and two capital hex digits, 7F and those from 80 to 9F
    // included, since 9B alone can start a terminal sequence. A backslash is left single, so the
    // result cannot be turned back with certainty.
    const struct {
        QString strIn;
        QString strOut;
    } cases[] = {
        {u"山田"_s, u"山田"_s},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {"a\tb\r\nc\x07", "a\\x09b\\x0D\\x0Ac\\x07"},
        {u"\u0085\u009b2J\u007f"_s, "\\x85\\x9B2J\\x7F"},
        {"back\\slash", "back\\slash"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControls(c.strIn), c.strOut) << c.strIn.toStdString();
}

} // namespace
