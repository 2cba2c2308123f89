// The about box and the help.
#include "AppFixture.h"

#include "app/AboutDlg.h"
#include "platform/Dialog.h"
#include "res/ResourceIds.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

TEST_F(AppTest, AboutBoxShowsItsTexts) {
    Start();
    QString strCaption;
    QStringList labels;
    QString strNote;
    bool bIcon = false;
    CDialog::SetModalHook([&](CDialog& dlg) {
        QWidget* pWnd = dlg.GetSafeHwnd();
        strCaption = pWnd->windowTitle();
        for (QLabel* pLabel : pWnd->findChildren<QLabel*>()) {
            if (!pLabel->pixmap().isNull())
                bIcon = true;
            else
                labels << pLabel->text();
        }
        for (QPushButton* pButton : pWnd->findChildren<QPushButton*>())
            labels << "[" + pButton->text() + "]";
        strNote = dlg.GetDlgItemText(IDC_ABOUT_TEXT);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(Frame()->SendCommand(ID_APP_ABOUT));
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

// Receives the URLs the program asks the desktop to open.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> m_urls;
public Q_SLOTS:
    void Open(const QUrl& url) { m_urls << url; }
};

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
    EXPECT_EQ(CWinApp::FindHelpFile(strExe),
              QFileInfo(dir.path() + "/share/zarvok/zarvok.html").canonicalFilePath());
    touch(dir.path() + "/bin/zarvok.html");
    EXPECT_EQ(CWinApp::FindHelpFile(strExe),
              QFileInfo(dir.path() + "/bin/zarvok.html").canonicalFilePath());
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
    const QString strText = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(strText.contains("lang=\"ja\""));
    EXPECT_TRUE(strText.contains("シリアル番号"));
}

TEST_F(AppTest, HelpIndexOpensTheGuide) {
    Start();
    CUrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    m_pApp->m_strHelpFilePath = CWinApp::FindHelpFile(ZARVOK_APP_BIN);
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.m_urls.size(), 1);
    EXPECT_EQ(catcher.m_urls[0], QUrl::fromLocalFile(m_pApp->m_strHelpFilePath));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}

TEST_F(AppTest, HelpThatCannotStartSaysSo) {
    Start();
    // The test program has no guide of its own.
    EXPECT_EQ(m_pApp->m_strHelpFilePath, "");
    EXPECT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    EXPECT_EQ(m_pApp->m_messages, QStringList({"ヘルプの起動に失敗しました。"}));
}

TEST_F(AppTest, NoKeyIsBoundToF1) {
    Start();
    QSignalSpy spy(Frame(), &CFrameWnd::commandSent);
    QTest::keyClick(View(), Qt::Key_F1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}

} // namespace

#include "AboutHelpTest.moc"
