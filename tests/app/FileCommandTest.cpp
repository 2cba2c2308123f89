// The profile as a file: 新規作成, 開く, 上書き保存, 名前を付けて保存, the recent-file list and
// drops, on the real window; the program's own settings stay in its own file whichever profile is
// open.
#include "AppFixture.h"
#include "WindowsProfile.h"

#include "app/ZarvokDoc.h"
#include "dialogs/TitleListDlg.h"
#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "platform/RecentFileList.h"
#include "settings/Cp932.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as an empty array, just like a file of no bytes, so a test
// that expects empty content has to check on its own that the file exists.
QByteArray ReadAll(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros return from this helper alone, not from the calling test, and they need a void
// function. The QFile closes as it goes out of scope, so the bytes are written out before the
// program under test opens the path.
void WriteAll(const QString& strPath, const QByteArray& bytes) {
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The window title is the profile's name followed by this text. The program's own file shows as
// "Zarvok" instead of its file name.
const QString kAppTitle = QStringLiteral(" - 名刺印刷ソフト Zarvok");

// A path as the recent-file list shows it: under the home folder as "~/…".
QString Shown(const QString& strPath) {
    // The slash is part of the prefix test, so a folder whose name merely begins like the home
    // folder is left alone. With the home /home/a, "/home/a/x.ini" becomes "~/x.ini" while
    // "/home/ab/x.ini" stays whole.
    const QString strHome = QDir::homePath();
    return strPath.startsWith(strHome + "/") ? "~" + strPath.mid(strHome.size()) : strPath;
}

// m_profile is the program's own settings file, and GetAppProfile() is the profile now open. The
// two are the same file after a plain Start() and part ways once a test opens another one. The
// tests compare both, which is how they tell where a value was written.
class FileCommandTest : public AppTest {
protected:
    void TearDown() override {
        AppTest::TearDown();
        // AReadOnlyProfileOpensReadOnlyAndRefusesChanges can stop at a failed assertion while the
        // open profile is still read-only. Clearing the flag here keeps that from reaching the
        // next test's writes.
        GetAppProfile().SetReadOnly(false);
    }
    // Builds a path beside the program's own file and creates nothing, so a name no test has
    // written stands for a missing file.
    QString File(const QString& strName) const { return m_profile.Dir() + "/" + strName; }
    // Sends a command as its key or menu item would, answering its file dialog with strPath.
    void Send(int nID, const QString& strPath = {}) {
        // With no path nothing is queued, and a file dialog that opens then counts as cancelled.
        if (!strPath.isEmpty())
            m_pApp->m_fileNames << strPath;
        // True means only that the frame took the command. A file that is refused afterwards still
        // passes here and shows up in m_messages.
        EXPECT_TRUE(Frame()->SendCommand(nID)) << nID;
        // An answer that no dialog took is dropped, or it would answer the dialog of a later
        // command.
        m_pApp->m_fileNames.clear();
    }
    QString ProfilePath() const { return GetAppProfile().GetPath(); }
    // Finds the menu by the id of its first recent-file entry, not by its title or place. That
    // entry is there even when the list is empty, as a disabled placeholder.
    QStringList RecentMenuTexts() {
        QMenu* pFile = nullptr;
        for (QMenu* pMenu : CMenuBuilder::AllMenus(Frame()->GetMenu())) {
            for (QAction* pAction : pMenu->actions())
                if (CMenuBuilder::CommandId(pAction) == ID_FILE_MRU_FILE1)
                    pFile = pMenu;
        }
        if (!pFile)
            return {};
        // The entries are filled in when the menu is updated, so without this call the texts would
        // be those of the last time it was shown.
        Frame()->UpdateMenu(pFile);
        QStringList texts;
        for (QAction* pAction : pFile->actions()) {
            const int nID = CMenuBuilder::CommandId(pAction);
            // The id range keeps the other items of the same menu out, and the "(disabled)" mark
            // tells the placeholder from a real entry.
            if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST)
                texts << pAction->text() + (pAction->isEnabled() ? "" : " (disabled)");
        }
        return texts;
    }
};

} // namespace

// The Windows program's profile opened with Ctrl+O, changed, and read back: every byte is as
// it was but the value changed; the window's own values went to the program's file.
TEST_F(FileCommandTest, OpenKeepsTheWindowsProfileByteForByteButTheChangedValue) {
    // The file is kept as separate byte lines so that one of them can be swapped later and the
    // whole compared again.
    QList<QByteArray> lines = WindowsProfileLines();
    const QString strClient = File("CLIENT.INI");
    WriteAll(strClient, JoinLines(lines));
    Start();
    // The answer has to be queued before the key press, because the dialog opens while the key is
    // being handled. Send() is not used here, as the shortcut itself is under test.
    m_pApp->m_fileNames << strClient;
    QTest::keyClick(View(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_pApp->m_fileDialogs, QStringList{"設定ファイルを開く"});
    EXPECT_EQ(ProfilePath(), strClient);
    EXPECT_EQ(Frame()->windowTitle(), "CLIENT.INI" + kAppTitle);
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", ""), "山田 太郎");
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << m_pApp->m_messages.join("\n").toStdString();

    // A design change as the dialogs make it, and a window setting.
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Default", "氏名1", "鈴木 花子"));
    // The zoom is kept as a percentage, so the factor 1.5 is expected as 150 in the program's own
    // file below.
    View()->SetZoom(1.5);
    // The file is read below without WaitForQueuedWrites(), so the save command itself has to have
    // the change on disk when it returns.
    Send(ID_FILE_SAVE);
    EXPECT_EQ(Frame()->GetMessageText(), strClient + " に保存しました");
    // Index 13 is the place of the 氏名1 line in WindowsProfileLines(), so it must follow if lines
    // are added before it. The new line is expected in code page 932 with CR LF, like the rest.
    lines[13] = Cp932::Encode(QString::fromUtf16(u"氏名1=鈴木 花子")) + "\r\n";
    EXPECT_EQ(ReadAll(strClient), JoinLines(lines));
    // A second store on the program's own path, separate from the open profile, shows what went to
    // that file.
    CProfileStore own(m_profile.Path());
    EXPECT_EQ(own.GetProfileInt("Settings", "Zoom", 0), 150);
    EXPECT_EQ(own.GetProfileString("Recent File List", "File1", ""), strClient);
    EXPECT_FALSE(own.HasKey("Default", "氏名1"));
}

// 髙 and ① exist in code page 932 too, so a store that changed the file's encoding would still read
// back the right text. Only the comparison of bytes at the end would notice.
TEST_F(FileCommandTest, AUtf8ProfileWithItsMarkStaysUtf8) {
    const QString strPath = File("utf8.ini");
    const QByteArray bytes = "\xef\xbb\xbf[Default]\r\n" + QString("氏名1=髙橋 一郎\r\n").toUtf8();
    WriteAll(strPath, bytes);
    Start();
    Send(ID_FILE_OPEN, strPath);
    EXPECT_EQ(ProfilePath(), strPath);
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", ""), "髙橋 一郎");
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Default", "氏名2", "①"));
    // WriteProfileString() only queues the write, and no save command follows here, so the file
    // may be read only after this wait.
    GetAppProfile().WaitForQueuedWrites();
    // The new key is expected after the last line of its section, with CR LF, and the mark and the
    // first value untouched.
    EXPECT_EQ(ReadAll(strPath), bytes + QString("氏名2=①\r\n").toUtf8());
}

// What is not a profile is refused with a word, and the window stays on the profile it had.
TEST_F(FileCommandTest, WhatIsNoProfileIsRefusedAndTheProfileStays) {
    // The length is given because the bytes hold zeros, at which a plain C string would end: 4 + 3
    // + 9 = 16 bytes, repeated to 320. The literal is split after \x7f because the E that follows
    // is a hex digit and would be read into the escape.
    WriteAll(File("binary.ini"), QByteArray("\x7f"
                                            "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                            16)
                                     .repeated(20));
    // The UTF-16 little-endian mark, then "[O]" and a line end: 2 + 10 = 12 bytes. It does hold a
    // section line, so it must be refused for its encoding.
    WriteAll(File("utf16.ini"), QByteArray("\xff\xfe[\0O\0]\0\r\0\n\0", 12));
    WriteAll(File("letter.txt"), "Dear Sir,\n");
    ASSERT_TRUE(QDir(m_profile.Dir()).mkdir("folder.ini"));
    // Opening a pipe for reading waits until somebody writes to it, so the program has to look at
    // the kind of file first, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("fifo.ini")).constData(), 0600), 0);
    WriteAll(File("theirs.ini"), "[Option]\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(File("theirs.ini")).constData(), 0444), 0);
    // Only root can give a file away. For any other user theirs.ini stays the user's own file, so
    // the check on it further down is skipped as well.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(File("theirs.ini")).constData(), 65534, 65534), 0);
    }
    // Each message is expected to be the full path, a space and then this text. gone.ini is
    // deliberately not created above.
    const struct {
        const char* pszName;
        const char* pszMessage;
    } cases[] = {
        {"binary.ini", "は設定ファイルではありません(文字のファイルではありません)。開けません。"},
        {"utf16.ini", "はUTF-16で書かれています。"},
        {"letter.txt", "は設定ファイルではありません([セクション]の行が一つもありません)。"},
        {"folder.ini", "はフォルダです。"},
        {"fifo.ini", "はふつうのファイルではありません(名前付きパイプや装置など)。"},
        {"gone.ini", "が見つかりません。"},
    };
    Start();
    const QString strOwn = ProfilePath();
    for (const auto& c : cases) {
        // Cleared on each round, so that the size of 1 below means one message for this file and
        // not a sum over the cases.
        m_pApp->m_messages.clear();
        Send(ID_FILE_OPEN, File(c.pszName));
        ASSERT_EQ(m_pApp->m_messages.size(), 1) << c.pszName;
        EXPECT_TRUE(m_pApp->m_messages[0].startsWith(File(c.pszName) + " "))
            << m_pApp->m_messages[0].toStdString();
        EXPECT_TRUE(m_pApp->m_messages[0].contains(QString::fromUtf8(c.pszMessage)))
            << m_pApp->m_messages[0].toStdString();
        EXPECT_EQ(ProfilePath(), strOwn) << c.pszName;
        EXPECT_EQ(Frame()->windowTitle(), "Zarvok" + kAppTitle);
    }
    // Another user's file this user cannot write (as root: one without write bits owned by
    // nobody).
    if (::geteuid() == 0) {
        m_pApp->m_messages.clear();
        Send(ID_FILE_OPEN, File("theirs.ini"));
        EXPECT_EQ(
            m_pApp->m_messages,
            QStringList{File("theirs.ini") +
                        " はほかのユーザーのファイルで、書き込む権限がありません。開けません。"});
        EXPECT_EQ(ProfilePath(), strOwn);
    }
    // A refused file must not enter the recent-file list either, so its first entry is still empty
    // after all the attempts.
    CProfileStore own(m_profile.Path());
    EXPECT_EQ(own.GetProfileString("Recent File List", "File1", ""), "");
}

// The file belongs to the user, so it is opened for reading only, where another user's unwritable
// file is refused outright.
TEST_F(FileCommandTest, AReadOnlyProfileOpensReadOnlyAndRefusesChanges) {
    const QString strPath = File("shared.ini");
    const QByteArray bytes = "[Default]\r\n氏名1=A\r\n";
    WriteAll(strPath, bytes);
    // The write bits go only after WriteAll() has filled the file, since it could not be opened
    // for writing afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(strPath).constData(), 0444), 0);
    Start();
    Send(ID_FILE_OPEN, strPath);
    EXPECT_EQ(ProfilePath(), strPath);
    EXPECT_EQ(m_pApp->m_messages,
              QStringList{strPath +
                          " には書き込めないため、読み取り専用で開きました。変更はできません。"});
    EXPECT_EQ(Frame()->windowTitle(), "shared.ini (読み取り専用)" + kAppTitle);
    EXPECT_TRUE(GetAppProfile().IsReadOnly());
    m_pApp->m_messages.clear();
    // A refused write both returns false and tells the user, and the bytes on disk stay as they
    // were.
    EXPECT_FALSE(GetAppProfile().WriteProfileString("Default", "氏名1", "B"));
    ASSERT_EQ(m_pApp->m_messages.size(), 1);
    EXPECT_TRUE(m_pApp->m_messages[0].contains(strPath)) << m_pApp->m_messages[0].toStdString();
    EXPECT_EQ(ReadAll(strPath), bytes);
    m_pApp->m_messages.clear();
    Send(ID_FILE_SAVE);
    EXPECT_EQ(m_pApp->m_messages,
              QStringList{strPath + " は読み取り専用で開いています。変更は保存されていません。"});
    // Save As goes on in a copy that can be changed.
    const QString strCopy = File("mine.ini");
    // The copy does not take over the read-only state: the flag is gone and the same write that
    // failed before now succeeds.
    Send(ID_FILE_SAVE_AS, strCopy);
    EXPECT_EQ(ProfilePath(), strCopy);
    EXPECT_FALSE(GetAppProfile().IsReadOnly());
    EXPECT_TRUE(GetAppProfile().WriteProfileString("Default", "氏名1", "B"));
    EXPECT_EQ(ReadAll(strPath), bytes);
}

// The old profile is one of the user's (the program's own file also takes the recent-file
// list): not a byte of it, nor of its picture folder, changes.
TEST_F(FileCommandTest, SaveAsCopiesThePicturesAndGoesOnInTheCopy) {
    const QString strOld = File("old.ini");
    // The picture goes in before the profile is written, because Add() chooses the name that the
    // profile's Picture1 line has to hold.
    const CPictureFolder folder(QFile::encodeName(strOld));
    QString strPicture;
    // The 13 bytes are the 8-byte PNG signature and the word "bytes", so Add() must accept data
    // that is no complete image.
    ASSERT_EQ(folder.Add(QByteArray("\x89PNG\r\n\x1a\nbytes", 13), "png", &strPicture),
              CPictureFolder::EResult::Ok);
    WriteAll(strOld, Cp932::Encode("[Default]\r\nPicture1=" + strPicture + "\r\n氏名1=山田\r\n"));
    const QByteArray before = ReadAll(strOld);
    const QStringList pictures = QDir(QFile::decodeName(folder.GetPath())).entryList(QDir::Files);
    Start();
    Send(ID_FILE_OPEN, strOld);
    ASSERT_EQ(ProfilePath(), strOld);
    // Forgets the title of the open dialog, so that the list below holds the one of Save As alone.
    m_pApp->m_fileDialogs.clear();
    const QString strCopy = File("copy/client.ini");
    ASSERT_TRUE(QDir().mkpath(File("copy")));
    Send(ID_FILE_SAVE_AS, strCopy);
    EXPECT_EQ(m_pApp->m_fileDialogs, QStringList{"名前を付けて保存"});
    EXPECT_EQ(ProfilePath(), strCopy);
    EXPECT_EQ(Frame()->windowTitle(), "client.ini" + kAppTitle);
    EXPECT_EQ(Frame()->GetMessageText(), strCopy + " に保存しました");
    EXPECT_EQ(ReadAll(strCopy), before);
    QByteArray picture;
    // The picture is found in the copy's own folder under the name it had before. That is why the
    // profile can be copied byte for byte without rewriting its Picture1 line.
    EXPECT_EQ(CPictureFolder(QFile::encodeName(strCopy)).Read(strPicture, &picture),
              CPictureFolder::EResult::Ok);
    // Changes go to the copy; the old profile is as it was.
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Default", "氏名1", "鈴木"));
    GetAppProfile().WaitForQueuedWrites();
    EXPECT_EQ(ReadAll(strOld), before);
    EXPECT_EQ(QDir(QFile::decodeName(folder.GetPath())).entryList(QDir::Files), pictures);
    // Shows that the change really was written. Without it, the checks that the old profile is
    // unchanged would pass even if nothing had been saved anywhere.
    EXPECT_NE(ReadAll(strCopy), before);

    // Onto the file in use, or into a folder that is not there: refused, nothing changes.
    m_pApp->m_messages.clear();
    Send(ID_FILE_SAVE_AS, strCopy);
    EXPECT_EQ(
        m_pApp->m_messages,
        QStringList{strCopy + " は今開いている設定ファイルです。別の名前を指定してください。"});
    m_pApp->m_messages.clear();
    Send(ID_FILE_SAVE_AS, File("nowhere/x.ini"));
    ASSERT_EQ(m_pApp->m_messages.size(), 1);
    EXPECT_TRUE(m_pApp->m_messages[0].contains("フォルダがないか"));
    EXPECT_EQ(ProfilePath(), strCopy);
}

TEST_F(FileCommandTest, NewStartsAnEmptyProfileAndSaveSaysItIsOnDisk) {
    // Set before Start(), so the program's own file holds a value that the new profile must not
    // show: reading it there gives the default "?".
    m_profile.Set("Default", "氏名1", "山田");
    Start();
    const QString strNew = File("new.ini");
    Send(ID_FILE_NEW, strNew);
    EXPECT_EQ(m_pApp->m_fileDialogs, QStringList{"新しい設定ファイルの場所と名前"});
    EXPECT_EQ(ProfilePath(), strNew);
    EXPECT_EQ(ReadAll(strNew), QByteArray());
    // ReadAll() gives an empty array for a missing file too, so this line is what proves the file
    // was created.
    EXPECT_TRUE(QFileInfo(strNew).exists());
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", "?"), "?");
    EXPECT_EQ(Frame()->windowTitle(), "new.ini" + kAppTitle);
    EXPECT_EQ(Frame()->GetMessageText(), strNew + " を新しく作りました");
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", "?"), "?");
    // Cancelled: nothing happens.
    Send(ID_FILE_NEW);
    EXPECT_EQ(ProfilePath(), strNew);
    // Back to the program's own file: the window's title is the program's again.
    Send(ID_FILE_OPEN, m_profile.Path());
    EXPECT_EQ(Frame()->windowTitle(), "Zarvok" + kAppTitle);
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", "?"), "山田");
}

TEST_F(FileCommandTest, FileCommandsWaitForTheItemDialog) {
    Start();
    View()->SetItemDialogOpen(true);
    // These three would switch the profile under the open dialog. Saving stays in the same
    // profile, so it remains enabled.
    for (const int nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_AS})
        EXPECT_FALSE(Frame()->IsCommandEnabled(nID)) << nID;
    EXPECT_TRUE(Frame()->IsCommandEnabled(ID_FILE_SAVE));
    // A drop meanwhile is refused with a word.
    WriteAll(File("a.ini"), "[Option]\r\n");
    // This call does not pass through a menu command, so a disabled item cannot stop it.
    // OpenDocumentFile() has to refuse by itself, and it returns false.
    EXPECT_FALSE(m_pApp->OpenDocumentFile(File("a.ini")));
    EXPECT_EQ(m_pApp->m_messages,
              QStringList{"項目入力を閉じてから、ほかの設定ファイルを開いてください。"});
    View()->SetItemDialogOpen(false);
}

TEST_F(FileCommandTest, TheRecentListOpensAndLosesAFileThatIsGone) {
    WriteAll(File("a.ini"), "[Default]\r\n氏名1=A\r\n");
    WriteAll(File("b.ini"), "[Default]\r\n氏名1=B\r\n");
    Start();
    EXPECT_EQ(RecentMenuTexts(), QStringList{"以前開いたファイル (disabled)"});
    Send(ID_FILE_OPEN, File("a.ini"));
    Send(ID_FILE_OPEN, File("b.ini"));
    const QStringList texts = RecentMenuTexts();
    // An assertion rather than an expectation, because the next two lines index into the list.
    ASSERT_EQ(texts.size(), 2);
    // The file opened last comes first, and the digit after & is its key in the menu.
    EXPECT_EQ(texts[0], "&1 " + Shown(File("b.ini")));
    EXPECT_EQ(texts[1], "&2 " + Shown(File("a.ini")));
    // The second entry is a.ini. Opening it moves it to the front, so the order turns from b, a to
    // a, b.
    Send(ID_FILE_MRU_FILE2);
    EXPECT_EQ(ProfilePath(), File("a.ini"));
    EXPECT_EQ(RecentMenuTexts()[0], "&1 " + Shown(File("a.ini")));

    // Kept in the program's own file, and read again at the next start.
    Stop();
    Start();
    EXPECT_EQ(RecentMenuTexts().size(), 2);
    ASSERT_TRUE(QFile::remove(File("b.ini")));
    // In the order a, b kept from before the restart, the second entry is the b.ini just removed.
    Send(ID_FILE_MRU_FILE2);
    EXPECT_EQ(m_pApp->m_messages,
              QStringList{File("b.ini") +
                          " が見つからないため、以前開いたファイルの一覧から外しました。"});
    EXPECT_EQ(RecentMenuTexts(), QStringList{"&1 " + Shown(File("a.ini"))});
    CProfileStore own(m_profile.Path());
    EXPECT_EQ(own.GetProfileString("Recent File List", "File1", ""), File("a.ini"));
    // The default is "?", so an empty result means the key is still there with an empty value, and
    // the old path is not left behind.
    EXPECT_EQ(own.GetProfileString("Recent File List", "File2", "?"), "");
}

TEST_F(FileCommandTest, ADroppedProfileOpens) {
    WriteAll(File("dropped.ini"), "[Default]\r\n氏名1=D\r\n");
    Start();
    QMimeData data;
    // The events below keep only a pointer to this object, so it has to live until the drop has
    // been handled.
    data.setUrls({QUrl::fromLocalFile(File("dropped.ini"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the frame, without a real drag. The frame has to accept the enter event, or
    // in a real drag Qt would deliver no drop.
    QApplication::sendEvent(Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame(), &drop);
    EXPECT_EQ(ProfilePath(), File("dropped.ini"));
    EXPECT_EQ(Frame()->windowTitle(), "dropped.ini" + kAppTitle);
}

// zarvok FILE: the window opens on it.
TEST_F(FileCommandTest, TheStartFileOpens) {
    WriteAll(File("start.ini"), "[Default]\r\n氏名1=S\r\n");
    // The app is made by hand here because the start file must be set before InitInstance(), which
    // opens the window.
    m_pApp = std::make_unique<CTestApp>();
    m_pApp->SetStartFile(QFile::encodeName(File("start.ini")));
    ASSERT_TRUE(m_pApp->InitInstance());
    EXPECT_EQ(ProfilePath(), File("start.ini"));
    EXPECT_EQ(Frame()->windowTitle(), "start.ini" + kAppTitle);
}

// 取り込み... in the title list: the other profile's titles, a title of the same name replaced
// only when the user says so.
TEST_F(FileCommandTest, TheTitleListImportsTitlesAskingBeforeItReplaces) {
    m_profile.Set("Default", "氏名1", "mine");
    m_profile.Set("Mine", "氏名1", "kept");
    // Titles names only Mine and Client, each ended by a bar, yet Default is imported as well,
    // which makes three titles.
    WriteAll(File("other.ini"),
             Cp932::Encode("[CurSetting]\r\nTitles=Mine|Client|\r\n[Default]\r\n氏名1=theirs\r\n"
                           "[Mine]\r\n氏名1=replaced\r\n[Client]\r\n氏名1=new\r\n"));
    Start();
    CTitleListDlg dlg(Frame());
    m_pApp->m_fileNames << File("other.ini");
    int nAsked = 0;
    m_pApp->m_nAnswer = IDYES;
    // DoModal() does not return until the dialog ends, so the click is queued first and runs
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QPushButton* pButton = nullptr;
        for (QPushButton* p : dlg.GetSafeHwnd()->findChildren<QPushButton*>()) {
            if (p->text().startsWith("取り込み"))
                pButton = p;
        }
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->text(), "取り込み...");
        pButton->click();
        // The click returns only when the import is over, questions included, so the count is
        // complete before the dialog is closed.
        nAsked = int(m_pApp->m_questions.size());
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    // Default and Mine exist already and are asked about, in that order. Client is new and comes
    // in without a question.
    EXPECT_EQ(nAsked, 2);
    EXPECT_EQ(m_pApp->m_questions,
              (QStringList{"タイトル「Default」は既にあります。取り込むタイトルで置き換えますか?",
                           "タイトル「Mine」は既にあります。取り込むタイトルで置き換えますか?"}));
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", ""), "theirs");
    EXPECT_EQ(GetAppProfile().GetProfileString("Mine", "氏名1", ""), "replaced");
    EXPECT_EQ(GetAppProfile().GetProfileString("Client", "氏名1", ""), "new");
    EXPECT_EQ(m_pApp->m_messages, QStringList{"3 個のタイトルを取り込みました。"});

    // いいえ keeps the title as it is.
    m_profile.Set("Mine", "氏名1", "kept");
    m_pApp->m_questions.clear();
    m_pApp->m_messages.clear();
    m_pApp->m_nAnswer = IDNO;
    CTitleListDlg dlg2(Frame());
    m_pApp->m_fileNames << File("other.ini");
    QTimer::singleShot(0, [&] {
        for (QPushButton* p : dlg2.GetSafeHwnd()->findChildren<QPushButton*>()) {
            if (p->text() == "取り込み...")
                p->click();
        }
        dlg2.EndDialog(IDCANCEL);
    });
    dlg2.DoModal();
    // Client exists since the first import, so this time all three titles are asked about.
    EXPECT_EQ(m_pApp->m_questions.size(), 3);
    EXPECT_EQ(GetAppProfile().GetProfileString("Mine", "氏名1", ""), "kept");
    // With each title declined nothing was imported, and no count is announced.
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}
