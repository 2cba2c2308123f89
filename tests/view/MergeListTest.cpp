// Reading a merge list: encodings, RFC 4180 quoting and the problems of rows and cells.
#include "view/MergeList.h"
#include "settings/Cp932.h"
#include "view/MergeJob.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row's texts for the items asked, "-" for an item the header does not name.
QStringList RowTexts(const CMergeList& list, int nRow, const QStringList& items) {
    QStringList texts;
    for (const QString& strItem : items) {
        bool bHas = false;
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
    EXPECT_EQ(job.RowOfCard(job.GetCardCount()), -1);
    EXPECT_EQ(list.GetCardCount(), job.GetCardCount());
    return rows;
}

QString ProblemsText(const CMergeList& list) {
    QStringList out;
    for (const CMergeProblem& p : list.GetProblems())
        out << QString("%1@%2,%3:%4").arg(int(p.eKind)).arg(p.nRow).arg(p.nColumn).arg(p.strDetail);
    return out.join(' ');
}

class MergeListTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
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
    const QByteArray longCell(260, 'a');
    const struct {
        const char* pszName;
        QByteArray bytes;
        // Per data row: 氏名1, 電話, copies, usable.
        std::vector<QStringList> rows;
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
            EXPECT_EQ(list.IsRowSelected(r), c.usable[size_t(r)]);
        }
    }
}

TEST_F(MergeListTest, FilesThatCannotBeUsed) {
    const struct {
        const char* pszName;
        QByteArray bytes;
        CMergeProblem::EKind eKind;
    } cases[] = {
        {"empty", "", CMergeProblem::NotCsv},
        {"only blank lines", "\r\n\n", CMergeProblem::NotCsv},
        {"open quote", u"氏名1\n\"山田\n"_s.toUtf8(), CMergeProblem::NotCsv},
        {"quote inside a cell", u"氏名1\n山\"田\n"_s.toUtf8(), CMergeProblem::NotCsv},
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
    EXPECT_FALSE(list.Load(m_dir.filePath("none.csv")));
    ASSERT_EQ(list.GetProblems().size(), 1u);
    EXPECT_EQ(list.GetProblems()[0].eKind, CMergeProblem::CannotRead);
    EXPECT_FALSE(list.GetProblems()[0].strDetail.isEmpty());
}

TEST_F(MergeListTest, CardRowsFollowCopiesSelectionAndProblems) {
    CMergeList list;
    ASSERT_TRUE(list.Load(
        Write(u"枚数,氏名1,肩書き1\n2,A,x\n1,B,y\n3,C\n0,D\nabc,E\n1,F,,z\n"_s.toUtf8())));
    EXPECT_EQ(list.GetItems(), QStringList({u"氏名1"_s, u"肩書き1"_s}));
    EXPECT_EQ(CardRows(list), std::vector<int>({0, 0, 1, 2, 2, 2}));
    list.SetRowSelected(1, false);
    list.SetRowSelected(4, true); // a row with a problem never prints
    EXPECT_EQ(CardRows(list), std::vector<int>({0, 0, 2, 2, 2}));
    bool bHas = true;
    EXPECT_EQ(list.GetText(0, u"電話"_s, &bHas), "");
    EXPECT_FALSE(bHas);
    EXPECT_EQ(list.GetText(2, u"肩書き1"_s, &bHas), "");
    EXPECT_TRUE(bHas);
}

} // namespace
