/*
 * Checks the list box by its indexes and return values: where entries land when added one at a
 * time or together, how an exact search compares and wraps, and what happens to the selection when
 * entries go. Comparison folds the case of ASCII letters and nothing else, in sorting and in
 * searching alike. The last test shows a real window and counts the SelectionMoved signal, which
 * has to tell the user's moves by key or screen reader from clicks and from changes made by the
 * program.
 */
#include "platform/ListBox.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QKeySequence>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the entries by index, so a comparison covers their order as well as their text.
QStringList Entries(const CListBox& list) {
    QStringList entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries << list.GetText(i);
    return entries;
}

TEST(DialogListBox, SortedInsertionIgnoresAsciiCase) {
    // The row with _x fixes the direction of the folding: the underscore lies between the capitals
    // and the small letters, so it comes first only if letters compare as small ones.
    const struct {
        QStringList added;
        QStringList sorted;
    } kRows[] = {
        {{"Home", "abc", "Default"}, {"abc", "Default", "Home"}},
        {{"b", "B", "a"}, {"a", "b", "B"}}, // equal entries keep their order of adding
        {{"_x", "a", "Z"}, {"_x", "a", "Z"}},
        {{"氏名2", "氏名1", "Email"}, {"Email", "氏名1", "氏名2"}},
    };
    for (const auto& row : kRows) {
        CListBox list(true);
        for (const QString& str : row.added)
            list.AddString(str);
        EXPECT_EQ(Entries(list), row.sorted);
    }
    CListBox unsorted(false);
    for (const char* str : {"b", "a", "c"}) {
        // An unsorted list appends, so the index returned is that of the last entry.
        const int nIndex = unsorted.AddString(str);
        EXPECT_EQ(nIndex, unsorted.GetCount() - 1);
    }
    EXPECT_EQ(Entries(unsorted), QStringList({"b", "a", "c"}));
}

TEST(DialogListBox, FindStringExact) {
    CListBox list(false);
    for (const char* str : {"Default", "abc", "Ａｂｃ", "x", "ABC"})
        list.AddString(str);
    // The search begins after the given index and wraps round: from 4, the last entry, abc is
    // found at 1. From 1 it finds ABC at 4, as case does not matter. The start of an entry, such
    // as ab, is no match.
    const struct {
        int nStartAfter;
        QString str;
        int nFound;
    } kRows[] = {
        {-1, "default", 0},     {-1, "ABC", 1},     {1, "abc", 4},        {4, "abc", 1},
        {-1, "ａｂｃ", LB_ERR}, // only ASCII letters fold
        {-1, "Ａｂｃ", 2},      {-1, "ab", LB_ERR}, {-1, "abcd", LB_ERR}, {-1, "", LB_ERR},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(list.FindStringExact(row.nStartAfter, row.str), row.nFound)
            << row.nStartAfter << " " << row.str.toStdString();
    // An empty list has nothing to wrap round to and must still return.
    EXPECT_EQ(CListBox(true).FindStringExact(-1, "a"), LB_ERR);
}

TEST(DialogListBox, SelectionEndsWithItsEntry) {
    CListBox list(true);
    for (const char* str : {"a", "b", "c"})
        list.AddString(str);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    // Returns the number of entries left. The selected entry is the one deleted, and the selection
    // does not pass to its neighbour.
    EXPECT_EQ(list.DeleteString(1), 2);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.DeleteString(5), LB_ERR);
    EXPECT_EQ(list.SetCurSel(7), LB_ERR);
    // Select first, so that -1 has a selection to clear.
    list.SetCurSel(0);
    list.SetCurSel(-1);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.GetText(9), QString());
}

} // namespace

namespace {

// Many entries at once land exactly where adding them one by one puts them, equal ones (the case
// of ASCII letters aside) in the order they came.
TEST(DialogListBox, AddingManyAtOnceIsAddingThemInTurn) {
    // The numbers repeat after 101 steps while the prefix follows a cycle of 3, so there are
    // entries that differ only in case: 0, 101 and 202 give T0, t0 and t0. Their order shows
    // whether equal entries stay as they came.
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QString("%1%2").arg(i % 3 ? "t" : "T").arg((i * 37) % 101);
    names << "髙橋"
          << "Abc"
          << "abc"
          << "ABC"
          << "";
    for (bool bSort : {true, false}) {
        CListBox oneByOne(bSort);
        CListBox atOnce(bSort);
        // Both lists start with an entry, so the bulk call has to merge with what is there and not
        // just sort its own names.
        oneByOne.AddString("Default");
        atOnce.AddString("Default");
        for (const QString& str : names)
            oneByOne.AddString(str);
        atOnce.AddStrings(names);
        EXPECT_EQ(Entries(atOnce), Entries(oneByOne)) << bSort;
    }
}

} // namespace

namespace {

// Who moved the selection: the keys and a screen reader tell, a click and the program do not.
TEST(DialogListBox, OnlyTheKeysAndScreenReadersMoveTheSelectionAsTheUsersChoice) {
    CListBox list(true);
    int nMoved = 0;
    // Connected before the entries are added, so that a signal during adding would be counted too.
    QObject::connect(&list, &CListBox::SelectionMoved, [&nMoved] { ++nMoved; });
    list.AddStrings({"d", "c", "b", "a"});
    list.AddString("e");
    list.resize(80, 200);
    list.show();
    // The click below aims at an entry's place on screen, which needs the window to be shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(nMoved, 0) << "adding";

    list.SetCurSel(1);
    EXPECT_EQ(nMoved, 0) << "the program's selection";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(3)).center());
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_EQ(nMoved, 0) << "a click";

    // Each key starts from where the one before ended, beginning at 3 from the click. B jumps to
    // the entry starting with that letter.
    const struct {
        Qt::Key key;
        int nSel;
    } kKeys[] = {{Qt::Key_Up, 2},  {Qt::Key_Down, 3}, {Qt::Key_Home, 0},
                 {Qt::Key_End, 4}, {Qt::Key_B, 1},    {Qt::Key_Down, 2}};
    for (const auto& k : kKeys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        const int nBefore = nMoved;
        QTest::keyClick(&list, k.key);
        EXPECT_EQ(list.GetCurSel(), k.nSel);
        EXPECT_EQ(nMoved, nBefore + 1);
    }
    // Where the keys cannot go further, nothing moves.
    QTest::keyClick(&list, Qt::Key_End);
    const int nAtEnd = nMoved;
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(nMoved, nAtEnd);

    // A screen reader selects through the list's accessible table.
    QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(pList, nullptr);
    ASSERT_NE(pList->tableInterface(), nullptr);
    EXPECT_TRUE(pList->tableInterface()->selectRow(0));
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(nMoved, nAtEnd + 1);

    // Removes the selected entry and then all the others. The selection ends, but not by the
    // user's choice, so the count stays.
    list.DeleteString(0);
    list.ResetContent();
    EXPECT_EQ(nMoved, nAtEnd + 1) << "removing";
}

} // namespace
