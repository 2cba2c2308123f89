// The about box and the help window.
#include "AppFixture.h"

#include "app/AboutDlg.h"
#include "platform/Dialog.h"
#include "platform/FrameworkIds.h"
#include "platform/HelpWindow.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

// Sends the about and help commands to a program started in the test process and reads back what
// its windows hold. The modal about box is read from inside a hook, while the help window is
// fetched from the application after the command returns. Tests that show the guide first set
// m_strHelpFilePath from BuildGuide; the test of the missing guide leaves it empty and then names
// a file that does not exist. CUrlCatcher takes the desktop's place for file and web addresses, so
// a link that left the help window would show up in its list. The HelpFileTest cases call the file
// lookup alone and start no program.
TEST_F(AppTest, AboutBoxShowsItsTexts) {
    Start();
    QString strCaption;
    QStringList labels;
    QString strNote;
    bool bIcon = false;
    // The box is read inside the hook and copied into locals, because the expectations run after
    // the command has returned and the box has ended.
    CDialog::SetModalHook([&](CDialog& dlg) {
        QWidget* pWnd = dlg.GetSafeHwnd();
        strCaption = pWnd->windowTitle();
        // A label with a pixmap counts as the icon and its text is not collected.
        for (QLabel* pLabel : pWnd->findChildren<QLabel*>()) {
            if (!pLabel->pixmap().isNull())
                bIcon = true;
            else
                labels << pLabel->text();
        }
        // Brackets keep button captions apart from label texts in the same list, so "[OK]" can
        // match a button but not a label reading OK.
        for (QPushButton* pButton : pWnd->findChildren<QPushButton*>())
            labels << "[" + pButton->text() + "]";
        strNote = dlg.GetDlgItemText(IDC_ABOUT_TEXT);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(Frame()->SendCommand(ID_APP_ABOUT));
    // The hook holds references to this test's locals, so it is removed before they go out of
    // scope.
    CDialog::SetModalHook({});
    EXPECT_EQ(strCaption, "Zarvok のバージョン情報");
    EXPECT_TRUE(labels.contains("Zarvok名刺印刷ユーティリティ"));
    EXPECT_TRUE(labels.contains("ver.1.10"));
    EXPECT_TRUE(labels.contains("[OK]"));
    EXPECT_TRUE(bIcon);
    EXPECT_EQ(strNote, "この実行ファイルはWin16用です。Windows3.1ユーザー向けに用意させていただきま"
                       "した。Win32版でもWin32sを組み込めばWindows3.1でも動作しますので今後はそち"
                       "らをご利用ください。");
}

// Receives the URLs the program asks the desktop to open: there must be none.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name through the meta-object, so Open has to stay a slot
    // taking a QUrl, and the class needs Q_OBJECT and the moc include at the end.
    CUrlCatcher() {
        for (const char* pszScheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(pszScheme, this, "Open");
    }
    // URL handlers are registered for the whole process, so they are given back here for the tests
    // that follow.
    ~CUrlCatcher() override {
        for (const char* pszScheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(pszScheme);
    }
    QList<QUrl> m_urls;
public Q_SLOTS:
    void Open(const QUrl& url) { m_urls << url; }
};

// Looks from the built program's path, not from the test executable's, which has no guide beside
// it. The result is empty when no guide is found.
QString BuildGuide() {
    return CWinApp::FindHelpFile(ZARVOK_APP_BIN);
}

// Goes through the application's top-level widgets instead of asking GetHelpWindow, so a second
// help window would be found too. Hidden windows are included.
QList<CHelpWindow*> HelpWindows() {
    QList<CHelpWindow*> windows;
    for (QWidget* pWnd : QApplication::topLevelWidgets()) {
        if (auto* pHelp = dynamic_cast<CHelpWindow*>(pWnd))
            windows << pHelp;
    }
    return windows;
}

// The anchors the guide's links point at and the names its headings carry.
struct CGuideLinks {
    // The hrefs keep their leading '#' and their repeats, in document order; the names have no
    // '#'.
    QStringList hrefs;
    QSet<QString> names;
};

// Names are gathered from the fragments and from the block formats, since an anchor may sit on
// either. A link whose text changes format spans several fragments and gives its href once for
// each.
CGuideLinks GuideLinks(const QTextDocument* pDoc) {
    CGuideLinks links;
    for (QTextBlock block = pDoc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.anchorHref().isEmpty())
                links.hrefs << format.anchorHref();
            for (const QString& strName : format.anchorNames())
                links.names.insert(strName);
        }
        for (const QString& strName : block.charFormat().anchorNames())
            links.names.insert(strName);
    }
    return links;
}

// Where in the document the link to strHref starts.
int LinkPosition(const QTextDocument* pDoc, const QString& strHref) {
    // Compares the whole href, '#' included, and returns the first match in document order as a
    // position in the whole document, or -1 when no link has it.
    for (QTextBlock block = pDoc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() == strHref)
                return it.fragment().position();
        }
    }
    return -1;
}

// Files are added and none is taken away, so the copy under share is still there when the one
// beside the executable is found: that shows which comes first. The executable itself is never
// created; its path is enough.
TEST(HelpFileTest, NamedAfterTheExecutableBesideItOrInShare) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("share/zarvok");
    const QString strExe = dir.path() + "/bin/zarvok";
    auto touch = [](const QString& strPath) {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(CWinApp::FindHelpFile(strExe), "");
    touch(dir.path() + "/share/zarvok/zarvok.html");
    // Both sides are canonical paths, because the temporary directory may itself be reached
    // through a link.
    EXPECT_EQ(CWinApp::FindHelpFile(strExe),
              QFileInfo(dir.path() + "/share/zarvok/zarvok.html").canonicalFilePath());
    touch(dir.path() + "/bin/zarvok.html");
    EXPECT_EQ(CWinApp::FindHelpFile(strExe),
              QFileInfo(dir.path() + "/bin/zarvok.html").canonicalFilePath());
    // The name follows the executable: for bin/other the lookup gives other.html, although
    // zarvok.html lies in the same directory.
    touch(dir.path() + "/bin/other.html");
    EXPECT_EQ(CWinApp::FindHelpFile(dir.path() + "/bin/other"),
              QFileInfo(dir.path() + "/bin/other.html").canonicalFilePath());
}

TEST(HelpFileTest, TheBuildPutsTheGuideBesideTheProgram) {
    const QString strHelp = CWinApp::FindHelpFile(ZARVOK_APP_BIN);
    ASSERT_FALSE(strHelp.isEmpty());
    EXPECT_EQ(QFileInfo(strHelp).fileName(), "zarvok.html");
    QFile file(strHelp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decoded as UTF-8, so a guide saved in another encoding would fail on the Japanese heading
    // below.
    const QString strText = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(strText.contains("lang=\"ja\""));
    EXPECT_TRUE(strText.contains("シリアル番号"));
}

TEST_F(AppTest, HelpIndexShowsTheGuideInTheProgramsOwnWindow) {
    Start();
    // Made before the command, so that an address opened while the help starts is caught as well.
    CUrlCatcher catcher;
    m_pApp->m_strHelpFilePath = BuildGuide();
    ASSERT_FALSE(m_pApp->m_strHelpFilePath.isEmpty());
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join("|"));
    EXPECT_TRUE(catcher.m_urls.isEmpty());
    CHelpWindow* pHelp = m_pApp->GetHelpWindow();
    ASSERT_NE(pHelp, nullptr);
    EXPECT_TRUE(pHelp->isWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pHelp));
    QTextBrowser* pBrowser = pHelp->GetBrowser();
    EXPECT_EQ(pBrowser->source(), QUrl::fromLocalFile(m_pApp->m_strHelpFilePath));
    EXPECT_EQ(pBrowser->documentTitle(), "Zarvok 名刺印刷ソフト 使い方");
    EXPECT_EQ(pHelp->windowTitle(), "Zarvok 名刺印刷ソフト 使い方");
    const QString strText = pBrowser->toPlainText();
    for (const char* pszHeading : {"目次", "長さの単位と名刺の測り方", "シリアル番号", "キー操作"})
        EXPECT_TRUE(strText.contains(QString::fromUtf8(pszHeading))) << pszHeading;
    // Japanese text is laid out in a face that has it, not in boxes.
    QTextCursor cursor = pBrowser->document()->find("名刺");
    ASSERT_FALSE(cursor.isNull());
    // QFontInfo tells the font really used, where the QFont holds just the one asked for. The
    // cursor stands at the end of the match, so its format is that of the found text.
    const QFontInfo info(cursor.charFormat().font());
    EXPECT_TRUE(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Japanese))
        << qPrintable(info.family());
}

TEST_F(AppTest, ASecondHelpIndexRaisesTheSameWindow) {
    Start();
    m_pApp->m_strHelpFilePath = BuildGuide();
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    CHelpWindow* pHelp = m_pApp->GetHelpWindow();
    ASSERT_NE(pHelp, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pHelp));
    QScrollBar* pBar = pHelp->GetBrowser()->verticalScrollBar();
    pBar->setValue(pBar->maximum() / 2);
    const int nPosition = pBar->value();
    // If the guide fitted the window the position would be 0, and the later comparison could not
    // tell a kept place from a fresh load.
    ASSERT_GT(nPosition, 0);

    // The main window is made active first, so that the help window's activation below comes from
    // the command.
    QApplication::setActiveWindow(Frame());
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    EXPECT_EQ(m_pApp->GetHelpWindow(), pHelp);
    EXPECT_EQ(HelpWindows(), QList<CHelpWindow*>({pHelp}));
    EXPECT_TRUE(QTest::qWaitForWindowActive(pHelp));
    // Raised as it was, not read again from the top.
    EXPECT_EQ(pBar->value(), nPosition);

    // Closed, it comes back the same on the next 目次; Esc closes it.
    QTest::keyClick(pHelp->GetBrowser(), Qt::Key_Escape);
    // Esc hides the window without destroying it, which is why the next command is expected to
    // show the same object again.
    EXPECT_FALSE(pHelp->isVisible());
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    EXPECT_EQ(m_pApp->GetHelpWindow(), pHelp);
    EXPECT_TRUE(pHelp->isVisible());
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}

TEST_F(AppTest, TheGuidesLinksLeadToItsSectionsInsideTheHelpWindow) {
    Start();
    CUrlCatcher catcher;
    m_pApp->m_strHelpFilePath = BuildGuide();
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    CHelpWindow* pHelp = m_pApp->GetHelpWindow();
    ASSERT_NE(pHelp, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pHelp));
    QTextBrowser* pBrowser = pHelp->GetBrowser();

    // Every link stays in the guide and names a place that exists.
    const CGuideLinks links = GuideLinks(pBrowser->document());
    // Guards the loop below, which would pass without checking anything if no links had been
    // found.
    EXPECT_GT(links.hrefs.size(), 20);
    for (const QString& strHref : links.hrefs) {
        ASSERT_TRUE(strHref.startsWith('#')) << qPrintable(strHref);
        // "#serial" is looked up as "serial", since names are stored without the '#'.
        EXPECT_TRUE(links.names.contains(strHref.mid(1))) << qPrintable(strHref);
    }

    // A click on the contents' entry for the serial numbers scrolls to that section.
    const int nLink = LinkPosition(pBrowser->document(), "#serial");
    ASSERT_GE(nLink, 0);
    QTextCursor cursor(pBrowser->document());
    // One character into the link, so that the thin caret rectangle lies within its text and not
    // on its edge.
    cursor.setPosition(nLink + 1);
    const QPoint ptLink = pBrowser->cursorRect(cursor).center();
    // The click can reach the link only if it shows without scrolling. cursorRect gives viewport
    // coordinates, so the click goes to the viewport too.
    ASSERT_TRUE(pBrowser->viewport()->rect().contains(ptLink));
    QScrollBar* pBar = pBrowser->verticalScrollBar();
    EXPECT_EQ(pBar->value(), 0);
    QTest::mouseClick(pBrowser->viewport(), Qt::LeftButton, {}, ptLink);
    EXPECT_EQ(pBrowser->source().fragment(), "serial");
    EXPECT_EQ(pBrowser->source().adjusted(QUrl::RemoveFragment),
              QUrl::fromLocalFile(m_pApp->m_strHelpFilePath));
    EXPECT_GT(pBar->value(), 0);
    EXPECT_TRUE(catcher.m_urls.isEmpty());

    // 戻る goes back to the contents.
    EXPECT_TRUE(pBrowser->isBackwardAvailable());
    pBrowser->backward();
    EXPECT_EQ(pBrowser->source().fragment(), "");
    EXPECT_EQ(HelpWindows().size(), 1);
}

TEST_F(AppTest, TheGuidesKeyTableNamesEveryAcceleratorAndF1) {
    Start();
    m_pApp->m_strHelpFilePath = BuildGuide();
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    ASSERT_NE(m_pApp->GetHelpWindow(), nullptr);
    const QString strText = m_pApp->GetHelpWindow()->GetBrowser()->toPlainText();
    // Takes the text from the last occurrence of the heading to the end, so that a key named
    // earlier in the guide does not count.
    const QString strKeys = strText.mid(strText.lastIndexOf("キー操作"));
    const QJsonArray accelerators = QJsonDocument::fromJson(LoadResData("menus/2.accel.json"))
                                        .object()["accelerators"]
                                        .toArray();
    // JSON that is missing or cannot be parsed gives an empty array, which would let the loop pass
    // unchecked.
    ASSERT_GT(accelerators.size(), 10);
    for (const QJsonValue& value : accelerators) {
        const QString strKey = value.toObject()["key"].toString();
        EXPECT_TRUE(strKeys.contains(strKey)) << qPrintable(strKey);
    }
    for (const char* pszKey : {"F1", "Enter", "Esc"})
        EXPECT_TRUE(strKeys.contains(pszKey)) << pszKey;
}

TEST_F(AppTest, AMissingGuideSaysWhereItWasLookedFor) {
    Start();
    CUrlCatcher catcher;
    // The test program has no guide of its own.
    EXPECT_EQ(m_pApp->m_strHelpFilePath, "");
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    // The expected places come from the test executable's own path: for test_app these are
    // test_app.html beside it and then the one under ../share/test_app.
    const QStringList tried = CWinApp::HelpFileCandidates(QCoreApplication::applicationFilePath());
    ASSERT_EQ(tried.size(), 2);
    const QString strDir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(tried[0], strDir + "/test_app.html");
    EXPECT_EQ(tried[1], QDir::cleanPath(strDir + "/../share/test_app/test_app.html"));
    // Comparing the whole list also proves that exactly one message came.
    EXPECT_EQ(
        m_pApp->m_messages,
        QStringList({"ヘルプの起動に失敗しました。\nヘルプのファイルがありません。探した場所: " +
                     tried.join("、")}));
    EXPECT_EQ(m_pApp->GetHelpWindow(), nullptr);
    EXPECT_TRUE(catcher.m_urls.isEmpty());

    // A guide found at the start and gone since is named first.
    m_pApp->m_messages.clear();
    QTemporaryDir dir;
    // The directory exists but the file was never made, so the message should list three places:
    // this path, then the two candidates.
    m_pApp->m_strHelpFilePath = dir.filePath("zarvok.html");
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    EXPECT_EQ(
        m_pApp->m_messages,
        QStringList({"ヘルプの起動に失敗しました。\nヘルプのファイルがありません。探した場所: " +
                     QStringList(QStringList{dir.filePath("zarvok.html")} + tried).join("、")}));
    EXPECT_EQ(HelpWindows().size(), 0);
}

TEST_F(AppTest, NoKeyIsBoundToF1) {
    Start();
    // The spy counts commands sent by the frame. No guide is set here, so a help command would
    // also have left a message, as in the test before.
    QSignalSpy spy(Frame(), &CFrameWnd::commandSent);
    QTest::keyClick(View(), Qt::Key_F1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}

} // namespace

#include "AboutHelpTest.moc"
