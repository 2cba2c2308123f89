// The window follows the profile file: another program that changes it, in place or by renaming a
// new file over it, makes the view repaint from the new values without any input, and the
// program's own writes do not set off repaints without end.
#include "AppFixture.h"

#include "app/ProfileWatcher.h"
#include "dialogs/ItemInputDlg.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the paint events of a widget.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* pWidget) : m_pWidget(pWidget) {
        pWidget->installEventFilter(this);
    }
    ~CPaintCounter() override {
        if (m_pWidget)
            m_pWidget->removeEventFilter(this);
    }
    int Count() const { return m_nPaints; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pObject == m_pWidget && pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }

private:
    QPointer<QWidget> m_pWidget;
    int m_nPaints = 0;
};

class WatchTest : public AppTest {
protected:
    std::unique_ptr<CPaintCounter> m_pPaints;

    void StartCounting() {
        Start();
        m_pPaints = std::make_unique<CPaintCounter>(View()->viewport());
        Settle();
    }
    void TearDown() override {
        m_pPaints.reset();
        AppTest::TearDown();
    }

    // Runs the event loop until no paint came for a good while; the paints counted by then.
    int Settle() {
        int nBefore = -1;
        while (nBefore != m_pPaints->Count()) {
            nBefore = m_pPaints->Count();
            QTest::qWait(CProfileWatcher::kSettleMs * 6);
        }
        return m_pPaints->Count();
    }

    // Milliseconds until the view painted again, or -1 when it did not within nMs.
    int MsToRepaint(int nBefore, int nMs = 1000) {
        QElapsedTimer timer;
        timer.start();
        if (!QTest::qWaitFor([&] { return m_pPaints->Count() > nBefore; }, nMs))
            return -1;
        return int(timer.elapsed());
    }

    // zarvok-profile, another process, writes a value; its exit status.
    int SetByTool(const QString& strSection, const QString& strKey, const QString& strValue) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(QStringLiteral(ZARVOK_BIN_DIR "/zarvok-profile"),
                   {"--profile", m_profile.Path(), "set", strSection, strKey, strValue});
        if (!tool.waitForFinished(30000))
            return -1;
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    // An editor's save: the whole text into a new file beside the profile, renamed over it.
    void ReplaceByRename(const QByteArray& text) {
        const QString strNew = m_profile.Path() + ".new";
        QFile file(strNew);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(strNew).constData(),
                              QFile::encodeName(m_profile.Path()).constData()),
                  0);
    }
};

TEST_F(WatchTest, ChangesByOtherProgramsRepaintTheViewWithTheNewValues) {
    m_profile.Set("Option", "Column", "2");
    StartCounting();
    ASSERT_EQ(View()->GetDesign().layout.nColumns, 2);

    // Renamed over the old file: the watch on the old file is gone with it.
    int nBefore = m_pPaints->Count();
    ASSERT_EQ(SetByTool("Option", "Column", "3"), 0);
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after zarvok-profile set";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 3);

    // Written in place, which only a watch on the new file sees.
    nBefore = m_pPaints->Count();
    m_profile.WriteBytes("[Option]\r\nColumn=4\r\n");
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after a write in place";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 4);

    // An editor's save, and once more in place after it.
    nBefore = m_pPaints->Count();
    ReplaceByRename("[Option]\r\nColumn=5\r\n");
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after a rename over the file";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 5);
    nBefore = m_pPaints->Count();
    m_profile.WriteBytes("[Option]\r\nColumn=6\r\n");
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after a write in place after a rename";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 6);

    // Taken away and written anew.
    ASSERT_TRUE(QFile::remove(m_profile.Path()));
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 2);
    nBefore = m_pPaints->Count();
    ASSERT_EQ(SetByTool("Option", "Column", "7"), 0);
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after the file came back";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 7);
}

// A configuration folder whose name is not UTF-8 is watched all the same.
TEST_F(WatchTest, AProfileInAFolderThatTextCannotNameIsWatched) {
    const QByteArray folder = QFile::encodeName(m_profile.Dir()) + "/\x96\xBC\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray path = folder + "/zarvok.ini";
    struct CRestore {
        QByteArray folder;
        QByteArray path;
        QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        ~CRestore() {
            qputenv("XDG_CONFIG_HOME", oldXdg);
            ::unlink(path.constData());
            ::unlink((folder + "/.zarvok.ini.lock").constData());
            ::rmdir(folder.constData());
        }
    } restore{folder, path};
    qputenv("XDG_CONFIG_HOME", folder);
    GetAppProfile().SetFilePath(CProfileStore::DefaultFilePath());
    ASSERT_EQ(GetAppProfile().GetFilePath(), path);
    m_profile.Set("Option", "Column", "2");
    StartCounting();
    ASSERT_EQ(View()->GetDesign().layout.nColumns, 2);

    // zarvok-profile finds the same file through the same variable.
    int nBefore = m_pPaints->Count();
    QProcess tool;
    tool.start(QStringLiteral(ZARVOK_BIN_DIR "/zarvok-profile"), {"set", "Option", "Column", "3"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after zarvok-profile set";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 3);

    // Written in place.
    nBefore = m_pPaints->Count();
    const int nFd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(nFd, 0);
    const QByteArray text = "[Option]\r\nColumn=4\r\n";
    ASSERT_EQ(::write(nFd, text.constData(), size_t(text.size())), text.size());
    ::close(nFd);
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after a write in place";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 4);
    Stop();
    GetAppProfile().SetPath(m_profile.Path());
}

TEST_F(WatchTest, AProfileThatDoesNotExistYetIsWatchedFromItsFolder) {
    ASSERT_FALSE(QFile::exists(m_profile.Path()));
    StartCounting();
    const int nBefore = m_pPaints->Count();
    ASSERT_EQ(SetByTool("Default", "氏名1", "山田太郎"), 0);
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after the profile was first written";
}

TEST_F(WatchTest, OtherFilesBesideTheProfileAndTheProgramsOwnWritesEndInQuiet) {
    m_profile.Set("Default", "氏名1", "山田太郎");
    StartCounting();

    // Files of other programs in the same folder do not repaint.
    int nBefore = m_pPaints->Count();
    for (int i = 0; i < 5; ++i) {
        QFile other(m_profile.Dir() + QString("/other-%1.conf").arg(i));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("x=1\n");
    }
    QTest::qWait(CProfileWatcher::kSettleMs * 8);
    EXPECT_EQ(m_pPaints->Count(), nBefore);

    // The program's own write repaints once or so, then all is still: painting writes nothing.
    nBefore = m_pPaints->Count();
    m_profile.Set("Default", "氏名1", "鈴木花子");
    const int nAfter = Settle();
    EXPECT_LE(nAfter - nBefore, 2);
    QTest::qWait(500);
    EXPECT_EQ(m_pPaints->Count(), nAfter);
}

// Another program (a backup, a second editor) that keeps the replaced file open keeps it alive,
// and a watch on it with it: the watch still moves to the file the path names now.
TEST_F(WatchTest, AReplacedFileHeldOpenByAnotherProcessStillHandsTheWatchOn) {
    m_profile.Set("Option", "Column", "2");
    StartCounting();
    QProcess holder;
    holder.setStandardInputFile(m_profile.Path());
    holder.start(QStringLiteral("sleep"), {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    const QByteArray heldPath = "/proc/" + QByteArray::number(holder.processId()) + "/fd/0";
    struct stat stHeld;
    struct stat stProfile;
    ASSERT_EQ(::stat(heldPath.constData(), &stHeld), 0);
    ASSERT_EQ(::stat(QFile::encodeName(m_profile.Path()).constData(), &stProfile), 0);
    ASSERT_EQ(stHeld.st_ino, stProfile.st_ino) << "the other process holds the profile";

    int nBefore = m_pPaints->Count();
    ReplaceByRename("[Option]\r\nColumn=3\r\n");
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after a rename over the held file";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 3);
    ASSERT_EQ(::stat(heldPath.constData(), &stHeld), 0);
    ASSERT_EQ(stHeld.st_nlink, 0u) << "the old file lives on, held open, without a name";

    // Only a watch on the new file sees a write in place.
    nBefore = m_pPaints->Count();
    m_profile.WriteBytes("[Option]\r\nColumn=4\r\n");
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after a write in place of the new file";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 4);
    holder.kill();
    holder.waitForFinished();
}

// Each keystroke in the item dialog writes the profile and repaints the card once: the watcher
// passes over the file the program's own write left, and still sees another program's after it.
TEST_F(WatchTest, AKeystrokeInTheItemDialogRepaintsOnce) {
    m_profile.Set("Default", "氏名1", "山田");
    StartCounting();
    ASSERT_TRUE(Frame()->SendCommand(ID_INPUT_ITEMS));
    QLineEdit* pContent = nullptr;
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (pWindow->isVisible() && pWindow->windowTitle() == "項目入力")
            pContent = pWindow->findChild<QLineEdit*>(
                QString::number(int(CItemInputDlg::IDC_ITEM_CONTENT)));
    }
    ASSERT_NE(pContent, nullptr);
    const QByteArray before = m_profile.ReadBytes();
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) {
        const int nBefore = Settle();
        QTest::keyClick(pContent, key);
        EXPECT_EQ(Settle() - nBefore, 1) << "repaints after one keystroke";
    }
    EXPECT_NE(m_profile.ReadBytes(), before) << "the keystrokes were written";

    const int nBefore = m_pPaints->Count();
    ASSERT_EQ(SetByTool("Option", "Column", "3"), 0);
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after zarvok-profile set";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 3);
}

// Another program's change just before one of the program's own is still seen, though the file
// the watcher finds when it settles is the program's.
TEST_F(WatchTest, AnotherProgramsChangeJustBeforeAnOwnWriteStillRepaints) {
    m_profile.Set("Option", "Column", "2");
    StartCounting();
    const int nBefore = m_pPaints->Count();
    ASSERT_EQ(SetByTool("Option", "Column", "3"), 0);
    // No event is handled between the two writes.
    m_profile.Set("Default", "氏名1", "山田");
    EXPECT_GE(MsToRepaint(nBefore), 0) << "no repaint after zarvok-profile set";
    Settle();
    EXPECT_EQ(View()->GetDesign().layout.nColumns, 3);
}

} // namespace
