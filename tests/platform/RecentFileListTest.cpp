/*
 * Tests the recent-file list as plain data, as numbered menu texts and as items in a live menu.
 * Each test builds its own list, with the most entries it may hold as constructor argument. The
 * menu test also takes from CCommandActions the action that marks the list's place.
 */
#include "platform/RecentFileList.h"
#include "platform/CommandActions.h"
#include "platform/FrameworkIds.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

TEST(RecentFileList, NewestFirstEachOnceAndNoMoreThanItsSize) {
    CRecentFileList list(3);
    // The second /a.ini moves to the front instead of adding an entry, giving a, b; /c.ini makes
    // it c, a, b, and /d.ini pushes out b.
    for (const char* psz : {"/a.ini", "/b.ini", "/a.ini", "/c.ini", "/d.ini"})
        list.Add(psz);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[0], "/d.ini");
    EXPECT_EQ(list[1], "/c.ini");
    EXPECT_EQ(list[2], "/a.ini");
    list.Remove(1);
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[1], "/a.ini");
    // Two entries are left, so index 5 is out of range and must change nothing.
    list.Remove(5);
    EXPECT_EQ(list.GetSize(), 2);
    // A relative name is kept as the file it named.
    list.Add("rel.ini");
    EXPECT_EQ(list[0], QDir::current().absoluteFilePath("rel.ini"));
}

TEST(RecentFileList, MenuTextsNumberTheEntriesAndShortenTheHomeFolder) {
    CRecentFileList list(4);
    list.Add("/srv/R&D.ini");
    list.Add(QDir::homePath() + "/cards/client.ini");
    EXPECT_EQ(list.MenuText(0), "&1 ~/cards/client.ini");
    // Qt takes a single & as a mnemonic mark, so one in a path is doubled.
    EXPECT_EQ(list.MenuText(1), "&2 /srv/R&&D.ini");
}

TEST(RecentFileList, TheMenuShowsOneItemPerEntryInTheFirstOnesPlace) {
    QWidget window;
    CCommandActions actions(&window);
    QMenu menu;
    QAction* pBefore = menu.addAction("before");
    QAction* pFirst = actions.GetAction(ID_FILE_MRU_FILE1);
    pFirst->setText("以前開いたファイル");
    menu.addAction(pFirst);
    QAction* pAfter = menu.addAction("after");
    CRecentFileList list(4);
    EXPECT_TRUE(list.UpdateMenu(&menu, &actions));
    EXPECT_EQ(menu.actions(), (QList<QAction*>{pBefore, pFirst, pAfter}));
    list.Add("/a.ini");
    list.Add("/b.ini");
    list.Add("/c.ini");
    EXPECT_TRUE(list.UpdateMenu(&menu, &actions));
    ASSERT_EQ(menu.actions().size(), 5);
    EXPECT_EQ(menu.actions()[1]->text(), "&1 /c.ini");
    EXPECT_EQ(menu.actions()[2]->text(), "&2 /b.ini");
    EXPECT_EQ(menu.actions()[3]->data().toInt(), ID_FILE_MRU_FILE3);
    EXPECT_EQ(menu.actions()[4], pAfter);
    // Once empty, the list must give the first item its own text back and take the added items
    // out.
    list.Remove(0);
    list.Remove(0);
    list.Remove(0);
    EXPECT_TRUE(list.UpdateMenu(&menu, &actions));
    EXPECT_EQ(menu.actions(), (QList<QAction*>{pBefore, pFirst, pAfter}));
    EXPECT_EQ(pFirst->text(), "以前開いたファイル");
    QMenu other;
    other.addAction("x");
    EXPECT_FALSE(list.UpdateMenu(&other, &actions));
}
