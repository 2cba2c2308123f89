/*
 * Drives an undo history that listens to a profile store, on a real ini file in a temporary
 * directory. A write accepted by the store is told to the history with the values before and
 * after, and the history joins it to its last step or opens a new one. Undo and Redo first check
 * that the file still holds what the step left there, and then write the other set of values.
 * MarkBoundary and CEditStep decide where steps end, so they have to come before the writes they
 * set apart. Files written directly, past the store, play the part of another program.
 */
#include "ProfileTestUtil.h"

#include "settings/EditHistory.h"
#include "settings/ProfileStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// UTF-8 (the mark says so), so that the names read as this file spells them.
const QByteArray kSeed = "\xEF\xBB\xBF[Option]\r\nCurTitle=Default\r\nColumn=2\r\n"
                         "[Default]\r\n氏名1=山田\r\n氏名1xpos=10\r\n氏名1ypos=20\r\n"
                         "氏名2=太郎\r\n氏名2xpos=30\r\n"
                         "[Other]\r\n氏名1=x\r\n[CurSetting]\r\nTitles=Default|\r\n";

// Each test starts from kSeed with an empty history. The tests compare the file byte for byte, so
// undo has to restore the text exactly and not just values that read the same.
class EditHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_strPath = m_dir.filePath("zarvok.ini");
        // The seed is written straight to the file and before the history is attached, so it can't
        // turn into a step of its own.
        ASSERT_TRUE(WriteFileBytes(m_strPath, kSeed));
        m_store.SetPath(m_strPath);
        m_history.Attach(&m_store);
    }
    // Goes through the store, so the history sees it, unlike a call of WriteFileBytes.
    bool Write(const QString& strSection, const QString& strKey, const QString& strValue) {
        return m_store.WriteProfileString(strSection, strKey, strValue);
    }
    // Reads the disk and not the store, so writes still waiting in a queue don't show here.
    QByteArray Bytes() const { return ReadFileBytes(m_strPath); }

    QTemporaryDir m_dir;
    QString m_strPath;
    // The store outlives the history that watches it.
    CProfileStore m_store{QString()};
    CEditHistory m_history;
};

// One call of WriteProfileStrings is told once, with its changes in the order written and the
// section name trimmed. bHadValue tells a key that was missing from one that was empty.
TEST_F(EditHistoryTest, TheStoreTellsEachAcceptedWriteWithTheValuesBefore) {
    // A store of its own on the same file, so that the observer set here leaves the fixture's
    // history alone.
    CProfileStore store{QString()};
    store.SetPath(m_strPath);
    std::vector<std::pair<QString, std::vector<CProfileStore::CChange>>> told;
    store.SetChangeObserver(
        [&](const QString& strSection, const std::vector<CProfileStore::CChange>& changes) {
            told.emplace_back(strSection, changes);
        });
    // 氏名1 is in the seed and 新しい is not, which gives one change with an old value and one without.
    ASSERT_TRUE(store.WriteProfileStrings(" Default ", {{"氏名1", "鈴木"}, {"新しい", "x"}}));
    // Refused: nothing is told of it.
    EXPECT_FALSE(store.WriteProfileString("Default", "bad", "a\nb"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "Default");
    ASSERT_EQ(told[0].second.size(), 2u);
    EXPECT_EQ(told[0].second[0].strKey, "氏名1");
    EXPECT_TRUE(told[0].second[0].bHadValue);
    EXPECT_EQ(told[0].second[0].strOld, "山田");
    EXPECT_EQ(told[0].second[0].strNew, "鈴木");
    EXPECT_FALSE(told[0].second[1].bHadValue);
    EXPECT_EQ(told[0].second[1].strNew, "x");
}

// Writes join when they concern the same thing in the same section and no boundary lies between.
// An item's xpos and ypos are one thing, its place, while its text is another. A write that
// changes nothing and one to the Settings section add no step.
TEST_F(EditHistoryTest, WritesJoinALastStepOfTheSameThingUntilABoundary) {
    struct CWrite {
        const char* pszSection;
        const char* pszKey;
        const char* pszValue;
        bool bBoundaryBefore;
    };
    const struct {
        const char* pszCase;
        std::vector<CWrite> writes;
        int nSteps;
    } kCases[] = {
        {"one field's typing",
         {{"Default", "氏名1", "鈴", false}, {"Default", "氏名1", "鈴木", false}},
         1},
        {"the field left between",
         {{"Default", "氏名1", "鈴", false}, {"Default", "氏名1", "鈴木", true}},
         2},
        {"nudges right then down are one move",
         {{"Default", "氏名1xpos", "11", false},
          {"Default", "氏名1ypos", "21", false},
          {"Default", "氏名1xpos", "12", false}},
         1},
        {"a drag after a drag",
         {{"Default", "氏名1xpos", "50", false}, {"Default", "氏名1xpos", "60", true}},
         2},
        {"a move, then the text",
         {{"Default", "氏名1xpos", "11", false}, {"Default", "氏名1", "鈴木", false}},
         2},
        {"two items' places",
         {{"Default", "氏名1xpos", "11", false}, {"Default", "氏名2xpos", "31", false}},
         2},
        {"the same key of another title",
         {{"Default", "氏名1", "a", false}, {"Other", "氏名1", "b", false}},
         2},
        {"a value written as it was", {{"Default", "氏名1", "山田", false}}, 0},
        {"the program's own settings", {{"Settings", "Zoom", "150", false}}, 0},
        {"keys the schema does not name, the same",
         {{"CurSetting", "Titles", "A|", false}, {"CurSetting", "Titles", "A|B|", false}},
         1},
    };
    for (const auto& c : kCases) {
        // The seed goes back in directly, which also removes the Zoom value that undo leaves
        // behind. The history is cleared with it, since its steps describe a file that is no
        // longer there.
        ASSERT_TRUE(WriteFileBytes(m_strPath, kSeed));
        m_history.Clear();
        for (const CWrite& w : c.writes) {
            if (w.bBoundaryBefore)
                m_history.MarkBoundary();
            ASSERT_TRUE(Write(w.pszSection, w.pszKey, w.pszValue)) << c.pszCase;
        }
        // In the nudge case the place goes from 10,20 to 11,20, then 11,21 and 12,21. That is one
        // step, so a single Undo has to bring back both 10 and 20 and not just the value before
        // the last write.
        EXPECT_EQ(m_history.GetUndoCount(), c.nSteps) << c.pszCase;
        // However many steps, taking them all back gives the file as it was.
        while (m_history.CanUndo())
            ASSERT_EQ(m_history.Undo(), CEditHistory::Done) << c.pszCase;
        // The zoom is not taken back.
        if (QString(c.writes.front().pszSection) != "Settings") {
            EXPECT_EQ(Bytes(), kSeed) << c.pszCase;
        }
    }
}

// While a CEditStep lives, writes gather in it whatever they concern, and its destructor closes
// the step. A nested one adds its changes to the outer step, which keeps its own name.
TEST_F(EditHistoryTest, AnExplicitStepIsOneStepAndNothingJoinsIt) {
    {
        CEditStep step(m_history, "オプション設定");
        ASSERT_TRUE(Write("Option", "Column", "3"));
        {
            CEditStep inner(m_history, "タイトルの削除");
            ASSERT_TRUE(Write("CurSetting", "Titles", "A|"));
        }
        ASSERT_TRUE(Write("Default", "Width", "300"));
    }
    ASSERT_EQ(m_history.GetUndoCount(), 1);
    EXPECT_EQ(m_history.GetUndoStep().strName, "オプション設定");
    EXPECT_EQ(m_history.GetUndoStep().changes.size(), 3u);
    // Taken before the next write, to compare with after one Undo.
    const QByteArray after = Bytes();
    // The same key as in the closed step, but it must open a new one: an explicit step takes in no
    // later writes.
    ASSERT_TRUE(Write("Option", "Column", "4"));
    EXPECT_EQ(m_history.GetUndoCount(), 2);
    // One that writes nothing is no step.
    { CEditStep empty(m_history, "QRコード"); }
    EXPECT_EQ(m_history.GetUndoCount(), 2);

    // Takes back the 4 alone, so the file is again as the explicit step left it.
    ASSERT_EQ(m_history.Undo(), CEditHistory::Done);
    EXPECT_EQ(Bytes(), after);
    ASSERT_EQ(m_history.Undo(), CEditHistory::Done);
    EXPECT_EQ(m_store.GetProfileInt("Option", "Column", 0), 2);
    // Width was not in the seed. After undo it reads as 0 and not as the fallback "absent".
    EXPECT_EQ(m_store.GetProfileString("Default", "Width", "absent"), "0");
    EXPECT_EQ(m_history.Undo(), CEditHistory::Nothing);
    // The three writes come back together, the nested one included.
    ASSERT_EQ(m_history.Redo(), CEditHistory::Done);
    EXPECT_EQ(m_store.GetProfileInt("Option", "Column", 0), 3);
    EXPECT_EQ(m_store.GetProfileString("CurSetting", "Titles", {}), "A|");
}

TEST_F(EditHistoryTest, StepsAreNamedAfterWhatTheyChanged) {
    const struct {
        const char* pszSection;
        const char* pszKey;
        const char* pszValue;
        CEditSubject::EKind eKind;
        const char* pszName;
    } kCases[] = {
        {"Default", "氏名1xpos", "5", CEditSubject::ItemPosition, "氏名1"},
        {"Default", "携帯電話", "090", CEditSubject::ItemText, "携帯電話"},
        {"Default", "Max", "9", CEditSubject::ItemText, "シリアル"},
        {"Default", "FAXFontFace", "IPAGothic", CEditSubject::ItemFont, "FAX"},
        {"Default", "Line2ex", "100", CEditSubject::Line, "2"},
        {"Default", "Line2Width", "3", CEditSubject::Line, "2"},
        {"Default", "Picture3Over", "1", CEditSubject::Picture, "3"},
        {"Default", "QRSize", "90", CEditSubject::QrCode, ""},
        {"Default", "MergeFile", "/tmp/a.csv", CEditSubject::MergeList, ""},
        {"Default", "MergeFile", "", CEditSubject::MergeOff, ""},
        {"Option", "CurTitle", "Sub", CEditSubject::CurTitle, ""},
        {"CurSetting", "Titles", "A|", CEditSubject::TitleList, ""},
        {"Default", "Width", "300", CEditSubject::Other, ""},
    };
    for (const auto& c : kCases) {
        const CEditSubject subject = CEditHistory::SubjectOf(c.pszSection, c.pszKey, c.pszValue);
        EXPECT_EQ(subject.eKind, c.eKind) << c.pszKey;
        EXPECT_EQ(subject.strName, c.pszName) << c.pszKey;
    }
}

// Each key is new to the seed. After undo it must read as it would if it had not been written, and
// what that is depends on the kind of key: 0 for a position, the default face for a font,
// otherwise empty.
TEST_F(EditHistoryTest, AKeyTheStepCreatedReadsAsMissingAfterUndo) {
    const struct {
        const char* pszKey;
        const char* pszAbsent;
    } kCases[] = {
        {"電話xpos", "0"}, // Number: its default's text
        {"GapLR", ""},     // Int: empty reads as the default, the title's Gap here
        {"電話", ""},      {"電話FontFace", "FixedSys"}, {"Unknown", ""},
    };
    for (const auto& c : kCases) {
        // Keeps the write out of the step the previous round redid, so that one Undo takes back
        // this key alone.
        m_history.MarkBoundary();
        ASSERT_TRUE(Write("Default", c.pszKey, "77"));
        ASSERT_EQ(m_history.Undo(), CEditHistory::Done) << c.pszKey;
        // The "x" is a fallback that no row expects, so it would show up if undo left the key
        // without a value.
        EXPECT_EQ(m_store.GetProfileStringWhole("Default", c.pszKey, "x"), c.pszAbsent) << c.pszKey;
        ASSERT_EQ(m_history.Redo(), CEditHistory::Done) << c.pszKey;
        EXPECT_EQ(m_store.GetProfileStringWhole("Default", c.pszKey, "x"), "77") << c.pszKey;
    }
}

// versions[i] is the file after i writes, with the seed at 0. Undoing step i must give versions[i
// - 1] and redoing it versions[i], byte for byte.
TEST_F(EditHistoryTest, AHundredAndFiftyStepsGoBackAndForthByteForByte) {
    std::vector<QByteArray> versions{Bytes()};
    for (int i = 0; i < 150; ++i) {
        m_history.MarkBoundary();
        // The text and the place take turns, and i does not repeat, so no write equals the value
        // already there. That is why 150 writes make exactly 150 steps.
        ASSERT_TRUE(Write("Default", i % 2 ? "氏名1xpos" : "氏名1", QString::number(i)));
        versions.push_back(Bytes());
    }
    ASSERT_EQ(m_history.GetUndoCount(), 150);
    for (int i = 150; i > 0; --i) {
        ASSERT_EQ(m_history.Undo(), CEditHistory::Done) << i;
        ASSERT_EQ(Bytes(), versions[size_t(i - 1)]) << i;
    }
    EXPECT_FALSE(m_history.CanUndo());
    for (int i = 1; i <= 150; ++i) {
        ASSERT_EQ(m_history.Redo(), CEditHistory::Done) << i;
        ASSERT_EQ(Bytes(), versions[size_t(i)]) << i;
    }
    // A limit keeps the newest.
    m_history.SetLimit(100);
    EXPECT_EQ(m_history.GetUndoCount(), 100);
}

// Undo has put 山田 back, so writing 山田 again changes nothing and the redo step survives. The write
// to 氏名2 is a real change: what could be redone no longer fits the file and is dropped.
TEST_F(EditHistoryTest, ANewChangeAfterUndoDropsWhatCouldBeRedone) {
    ASSERT_TRUE(Write("Default", "氏名1", "鈴木"));
    ASSERT_EQ(m_history.Undo(), CEditHistory::Done);
    EXPECT_TRUE(m_history.CanRedo());
    // Writing what is there already is no change.
    ASSERT_TRUE(Write("Default", "氏名1", "山田"));
    EXPECT_TRUE(m_history.CanRedo());
    ASSERT_TRUE(Write("Default", "氏名2", "花子"));
    EXPECT_FALSE(m_history.CanRedo());
}

// Undo and Redo compare each value with the file before they write. If one differs, nothing is
// written, the step stays where it was and the section and key at fault are named.
TEST_F(EditHistoryTest, AStepAnotherProgramChangedIsRefusedAndNothingWritten) {
    ASSERT_TRUE(Write("Default", "氏名1", "鈴木"));
    m_history.MarkBoundary();
    ASSERT_TRUE(Write("Default", "氏名2xpos", "99"));
    int nTold = 0;
    // Counts the calls from here on: a refused Undo must cause none, a successful one exactly one.
    m_history.AddListener([&] { ++nTold; });
    // An editor changes 氏名2xpos and keeps the rest.
    QByteArray edited = Bytes();
    edited.replace("氏名2xpos=99", "氏名2xpos=98");
    // Written past the store, so the history is not told and can find out only by comparing.
    ASSERT_TRUE(WriteFileBytes(m_strPath, edited));
    QString strWhere;
    EXPECT_EQ(m_history.Undo(&strWhere), CEditHistory::Refused);
    EXPECT_EQ(strWhere, "[Default] 氏名2xpos");
    EXPECT_EQ(Bytes(), edited);
    EXPECT_EQ(m_history.GetUndoCount(), 2) << "the step stays to be tried again";
    EXPECT_EQ(nTold, 0);
    // Put back as the step left it, it goes.
    edited.replace("氏名2xpos=98", "氏名2xpos=99");
    ASSERT_TRUE(WriteFileBytes(m_strPath, edited));
    EXPECT_EQ(m_history.Undo(), CEditHistory::Done);
    EXPECT_EQ(nTold, 1);

    // Redo checks the same way: the value undo wrote back must still be there.
    QByteArray replaced = Bytes();
    // Undo restored 30, and that is the value Redo expects to find, so 31 makes it refuse.
    replaced.replace("氏名2xpos=30", "氏名2xpos=31");
    ASSERT_TRUE(WriteFileBytes(m_strPath, replaced));
    EXPECT_EQ(m_history.Redo(&strWhere), CEditHistory::Refused);
    EXPECT_EQ(strWhere, "[Default] 氏名2xpos");
    EXPECT_EQ(Bytes(), replaced);

    // A profile replaced whole (the key is gone) refuses too.
    ASSERT_TRUE(WriteFileBytes(m_strPath, "\xEF\xBB\xBF[Default]\r\n"));
    // The step for 氏名2xpos now waits to be redone, so the next one to undo is 氏名1. It expects 鈴木
    // and finds no key at all.
    EXPECT_EQ(m_history.Undo(&strWhere), CEditHistory::Refused);
    EXPECT_EQ(strWhere, "[Default] 氏名1");
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[Default]\r\n");
}

// With write-behind on, the history is told when a write is queued, so the step is there at once
// with the right old value. Undo must get the queue onto the disk before it compares, or it would
// find 山田 in the file where it expects 鈴木.
TEST_F(EditHistoryTest, QueuedWritesAreSeenAndWrittenBeforeTheCheck) {
    m_store.SetWriteBehind(true);
    ASSERT_TRUE(Write("Default", "氏名1", "鈴木"));
    ASSERT_EQ(m_history.GetUndoCount(), 1);
    EXPECT_EQ(m_history.GetUndoStep().changes.at(0).strOld, "山田");
    ASSERT_EQ(m_history.Undo(), CEditHistory::Done);
    EXPECT_FALSE(m_store.HasQueuedWrites());
    EXPECT_EQ(Bytes(), kSeed);
    m_store.SetWriteBehind(false);
}

// After the Undo there is a step to redo, so Clear has something to drop on that side.
TEST_F(EditHistoryTest, ClearAndDetachDropEverything) {
    ASSERT_TRUE(Write("Default", "氏名1", "鈴木"));
    ASSERT_TRUE(m_history.Undo() == CEditHistory::Done);
    m_history.Clear();
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_FALSE(m_history.CanRedo());
    // Detached, the history no longer hears of writes, although the store still accepts them. With
    // no step left, Undo answers Nothing and not Refused.
    m_history.Attach(nullptr);
    ASSERT_TRUE(Write("Default", "氏名1", "鈴木"));
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_EQ(m_history.Undo(), CEditHistory::Nothing);
}

} // namespace
