/*
 * Pins down how the list box orders, finds and selects its entries. The tests fill a list, read it
 * back from top to bottom through Entries and compare the result with the expected order, index or
 * return value. Sorting and searching treat ASCII letters alike in either case, while other
 * characters must match as they are. The last test takes single adds as the reference for the bulk
 * add.
 */
#include "platform/ListBox.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList Entries(const CListBox& list) {
    QStringList entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries << list.GetText(i);
    return entries;
}

TEST(DialogListBox, SortedInsertionIgnoresAsciiCase) {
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
        // Without sorting an entry goes to the end, so the returned index is the count after
        // adding less one.
        const int nIndex = unsorted.AddString(str);
        EXPECT_EQ(nIndex, unsorted.GetCount() - 1);
    }
    EXPECT_EQ(Entries(unsorted), QStringList({"b", "a", "c"}));
}

TEST(DialogListBox, FindStringExact) {
    CListBox list(false);
    for (const char* str : {"Default", "abc", "Ａｂｃ", "x", "ABC"})
        list.AddString(str);
    const struct {
        // The search begins behind this index and wraps round. From 1, "abc" reaches "ABC" at 4;
        // from 4 it passes the end and comes back to 1. With -1 it begins at the first entry.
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
    EXPECT_EQ(CListBox(true).FindStringExact(-1, "a"), LB_ERR);
}

TEST(DialogListBox, SelectionEndsWithItsEntry) {
    CListBox list(true);
    for (const char* str : {"a", "b", "c"})
        list.AddString(str);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    // The return value is the number of entries left, here 3 - 1 = 2. The selected entry itself
    // goes, and the selection does not pass to its neighbour.
    EXPECT_EQ(list.DeleteString(1), 2);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.DeleteString(5), LB_ERR);
    EXPECT_EQ(list.SetCurSel(7), LB_ERR);
    list.SetCurSel(0);
    // An index of -1 clears the selection.
    list.SetCurSel(-1);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.GetText(9), QString());
}

} // namespace

namespace {

// Many entries at once land exactly where adding them one by one puts them, equal ones (the case
// of ASCII letters aside) in the order they came.
TEST(DialogListBox, AddingManyAtOnceIsAddingThemInTurn) {
    QStringList names;
    // The numbers 0 to 100 come out of order and repeat after 101 steps with another remainder by
    // 3: i = 0 gives "T0", i = 101 and i = 202 give "t0". So there are entries equal but for case
    // as well as exact duplicates.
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
        // Both lists already hold an entry, so the bulk add has to fit its strings around what is
        // there.
        oneByOne.AddString("Default");
        atOnce.AddString("Default");
        for (const QString& str : names)
            oneByOne.AddString(str);
        atOnce.AddStrings(names);
        EXPECT_EQ(Entries(atOnce), Entries(oneByOne)) << bSort;
    }
}

} // namespace
