// What the window took is on disk before a dialog closes, the preview starts or the program
// ends, though its writer thread is still waiting for another writer's lock when they begin.
#include "AppFixture.h"

#include "dialogs/ItemInputDlg.h"
#include "platform/FrameworkIds.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test starts the program, takes the profile's lock, makes a change that can then only be
// queued, and at once runs the action that has to wait for it. A helper thread drops the lock
// about 400 ms later, so the action can finish. The result is read back from the file itself,
// since the program's own store already answers with queued values. The lock has to be taken
// before the change, or the write could be done before the action begins.
class WriteBehindApp : public AppTest {
protected:
    ~WriteBehindApp() override {
        // Joined first: the thread writes m_nLockFd, and a std::thread destroyed while joinable
        // ends the process.
        if (m_release.joinable())
            m_release.join();
        // Still open only when flock failed and no thread was started to close it.
        if (m_nLockFd >= 0)
            ::close(m_nLockFd);
    }
    // Another writer holds the profile's lock, and lets it go a while later: a write queued now
    // is made only then.
    void HoldLockForAWhile() {
        m_nLockFd = ::open(QFile::encodeName(m_profile.Dir() + "/.zarvok.ini.lock").constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_nLockFd, 0);
        // flock belongs to the open file description, so this one also shuts out other descriptors
        // of the same process.
        ASSERT_EQ(::flock(m_nLockFd, LOCK_EX), 0);
        m_release = std::thread([this] {
            // Long enough for the caller to queue its change and see it still waiting. Closing the
            // descriptor then releases the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            ::close(m_nLockFd);
            m_nLockFd = -1;
        });
    }
    QString OnDisk(const QString& strSection, const QString& strKey) {
        // A new store has no queue of its own, and "(none)" tells a missing key from an empty
        // value.
        return CProfileStore(m_profile.Path()).GetProfileString(strSection, strKey, "(none)");
    }
    QWidget* ItemDialog() {
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (pWindow->isVisible() && pWindow->windowTitle() == "項目入力")
                return pWindow;
        }
        return nullptr;
    }

    int m_nLockFd = -1;
    std::thread m_release;
};

TEST_F(WriteBehindApp, ClosingTheItemDialogWaitsForWhatWasTyped) {
    m_profile.Set("Default", "氏名1", "");
    Start();
    ASSERT_TRUE(Frame()->SendCommand(ID_INPUT_ITEMS));
    QWidget* pDialog = ItemDialog();
    ASSERT_NE(pDialog, nullptr);
    auto* pContent =
        pDialog->findChild<QLineEdit*>(QString::number(int(CItemInputDlg::IDC_ITEM_CONTENT)));
    auto* pClose = pDialog->findChild<QPushButton*>(QString::number(IDCANCEL));
    ASSERT_NE(pContent, nullptr);
    ASSERT_NE(pClose, nullptr);
    // Taken only once the dialog is open and its widgets are found, so the 400 ms are left for the
    // typing.
    HoldLockForAWhile();
    for (Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Z})
        QTest::keyClick(pContent, key);
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", ""), "xyz") << "shown at once";
    // Without a write still waiting here, the check after the close would prove nothing.
    EXPECT_TRUE(GetAppProfile().HasQueuedWrites());
    QTest::mouseClick(pClose, Qt::LeftButton);
    EXPECT_EQ(OnDisk("Default", "氏名1"), "xyz") << "on disk when the dialog is gone";
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << m_pApp->m_messages.join('\n').toStdString();
}

TEST_F(WriteBehindApp, ThePreviewStartsFromWhatIsOnDisk) {
    Start();
    HoldLockForAWhile();
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Default", "氏名1", "印刷前"));
    EXPECT_TRUE(GetAppProfile().HasQueuedWrites());
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(OnDisk("Default", "氏名1"), "印刷前");
    EXPECT_TRUE(Frame()->IsInPreviewMode());
}

TEST_F(WriteBehindApp, TheProgramEndsWithWhatItTookOnDisk) {
    Start();
    HoldLockForAWhile();
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Option", "Column", "3"));
    EXPECT_TRUE(GetAppProfile().HasQueuedWrites());
    // Called directly, so that the file is checked before the application object is destroyed.
    m_pApp->ExitInstance();
    EXPECT_EQ(OnDisk("Option", "Column"), "3");
    m_pApp.reset();
}

} // namespace
