// アンドゥ and やり直し on the running program: changes made through its dialogs and the card,
// taken back with Ctrl+Z and made again with Ctrl+Y on the main window.
#include "AppFixture.h"
#include "DialogDriver.h"

#include "dialogs/DecoLineDlg.h"
#include "dialogs/ItemInputDlg.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/TitleListDlg.h"
#include "platform/CommandActions.h"
#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "res/ResourceIds.h"
#include "settings/DesignReader.h"
#include "settings/EditHistory.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileStore.h"
#include "view/EditorHooks.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

namespace {

using D = CItemInputDlg;

// UTF-8 (the mark says so), every key the changes below touch already there, so that taking
// them back gives the file byte for byte.
const QByteArray kSeed = "\xEF\xBB\xBF[Option]\r\nCurTitle=Default\r\nColumn=2\r\nLine=4\r\n"
                         "Top=10\r\nLeft=10\r\n"
                         "[PrintMode]\r\nbTransparent=0\r\n"
                         "[CurSetting]\r\nTitles=Default|Sub|\r\n"
                         "[Default]\r\n氏名1=山田\r\n氏名1xpos=10\r\n氏名1ypos=20\r\n"
                         "Width=358\r\nHeight=216\r\nGap=10\r\nGapLR=10\r\nMaxPage=1\r\n"
                         "UnitMode=1\r\nNoCutLine=0\r\n"
                         "Line1sx=0\r\nLine1sy=0\r\nLine1ex=0\r\nLine1ey=0\r\nLine1Width=1\r\n";

class UndoTest : public AppTest {
protected:
    void StartWith(const QByteArray& seed) {
        m_profile.WriteBytes(seed);
        Start();
        // The item dialog as the view's 入力 opens it, kept at hand.
        CEditorHooks hooks = GetEditorHooks();
        hooks.fnCreateItemInput = [this](CZarvokView* pView) {
            auto* pDlg = new CItemInputDlg(pView);
            if (!pDlg->Create(pView)) {
                delete pDlg;
                return false;
            }
            m_pItemDlg = pDlg;
            m_pItemDriver = std::make_unique<CDialogDriver>(*pDlg);
            return true;
        };
        SetEditorHooks(hooks);
    }
    void TearDown() override {
        CDialog::SetModalHook({});
        m_pItemDriver.reset();
        AppTest::TearDown();
    }
    // The keys as the user presses them on the main window.
    void Press(int nKey, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(Frame());
        View()->setFocus();
        QTest::keyClick(View(), Qt::Key(nKey), modifiers);
    }
    void Undo() { Press(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Press(Qt::Key_Y, Qt::ControlModifier); }
    // Runs the next modal dialog of type T with fn as its user.
    template <typename T> void OnModal(std::function<void(CDialogDriver&)> fn) {
        CDialog::SetModalHook([fn](CDialog& dlg) {
            if (!dynamic_cast<T*>(&dlg))
                return;
            CDialogDriver driver(dlg);
            fn(driver);
        });
    }
    // A click on the card where no item is, as a drag starts.
    void ClickView() { QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); }
    QString UndoPrompt() {
        QAction* pAction = Frame()->GetCommandActions()->FindAction(ID_EDIT_UNDO);
        Frame()->UpdateCmdUI();
        for (QMenu* pMenu : CMenuBuilder::AllMenus(Frame()->GetMenu())) {
            if (pMenu->actions().contains(pAction)) {
                Q_EMIT pMenu->aboutToShow();
                Q_EMIT pMenu->hovered(pAction);
                const QString strText = Frame()->GetMessageText();
                Q_EMIT pMenu->aboutToHide();
                return strText;
            }
        }
        return {};
    }

    // The file once what the window queued is written.
    QByteArray Bytes() {
        GetAppProfile().WaitForQueuedWrites();
        return m_profile.ReadBytes();
    }

    CItemInputDlg* m_pItemDlg = nullptr;
    std::unique_ptr<CDialogDriver> m_pItemDriver;
};

TEST_F(UndoTest, FiveKindsOfChangeGoBackAndForthByteForByte) {
    StartWith(kSeed);
    EXPECT_FALSE(Frame()->IsCommandEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Frame()->IsCommandEnabled(ID_EDIT_REDO));
    ASSERT_TRUE(Frame()->SendCommand(ID_INPUT_ITEMS));
    ASSERT_NE(m_pItemDlg, nullptr);
    std::vector<QByteArray> versions{Bytes()};
    std::vector<QString> names;
    auto done = [&] {
        versions.push_back(Bytes());
        EXPECT_NE(versions.back(), versions[versions.size() - 2]) << "the change wrote nothing";
        names.push_back(UndoPrompt());
    };

    // 1. Typing in 氏名1's field, a character at a time.
    m_pItemDriver->Type(D::IDC_ITEM_CONTENT, "鈴木一郎");
    done();
    // 2. The item's place, written as a drag writes it when the button is released.
    ClickView();
    ASSERT_TRUE(GetAppProfile().WriteProfileStrings("Default",
                                                    {{"氏名1xpos", "120"}, {"氏名1ypos", "45"}}));
    done();
    // 3. オプション設定's OK.
    OnModal<COptionsDlg>([](CDialogDriver& d) {
        d.Type(COptionsDlg::IDC_OPT_COLUMNS, "3");
        d.Type(COptionsDlg::IDC_OPT_LINES, "5");
        d.Click(IDOK);
    });
    ASSERT_TRUE(Frame()->SendCommand(ID_OPTIONS));
    done();
    // 4. The first decoration line's OK.
    OnModal<CDecoLineDlg>([](CDialogDriver& d) {
        d.Type(CDecoLineDlg::IDC_LINE_START_X, "10");
        d.Type(CDecoLineDlg::IDC_LINE_END_X, "200");
        d.Type(CDecoLineDlg::IDC_LINE_WIDTH, "3");
        d.Click(IDOK);
    });
    m_pItemDriver->Click(D::IDC_ITEM_LINE1);
    done();
    // 5. Title Sub deleted in the title list.
    OnModal<CTitleListDlg>([](CDialogDriver& d) {
        const int nSub = int(d.Items(CTitleListDlg::IDC_TITLE_LIST).indexOf("Sub"));
        ASSERT_GE(nSub, 0);
        d.ClickItem(CTitleListDlg::IDC_TITLE_LIST, nSub);
        d.Click(CTitleListDlg::IDC_TITLE_DELETE);
        d.Click(IDOK);
    });
    m_pItemDriver->Click(D::IDC_ITEM_TITLE_SELECT);
    CDialog::SetModalHook({});
    done();

    EXPECT_EQ(names, (std::vector<QString>{"元に戻す: 氏名1 の入力", "元に戻す: 氏名1 の移動",
                                           "元に戻す: オプション設定", "元に戻す: 装飾線1 の設定",
                                           "元に戻す: タイトルの削除"}));
    ASSERT_EQ(GetEditHistory().GetUndoCount(), 5);
    EXPECT_TRUE(Frame()->IsCommandEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Frame()->IsCommandEnabled(ID_EDIT_REDO));

    for (int i = 5; i > 0; --i) {
        Undo();
        ASSERT_EQ(Bytes(), versions[size_t(i - 1)]) << "undo of change " << i;
    }
    EXPECT_FALSE(Frame()->IsCommandEnabled(ID_EDIT_UNDO));
    // The open item dialog read the profile again.
    EXPECT_EQ(m_pItemDriver->Text(D::IDC_ITEM_CONTENT), "山田");
    EXPECT_EQ(View()->GetDesign().title.FindItem("氏名1")->strText, "山田");
    for (int i = 1; i <= 5; ++i) {
        if (i == 3)
            Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            Redo();
        ASSERT_EQ(Bytes(), versions[size_t(i)]) << "redo of change " << i;
    }
    EXPECT_EQ(m_pItemDriver->Text(D::IDC_ITEM_X), "120");
    // Alt+Backspace takes back too.
    Press(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(Bytes(), versions[4]);
}

TEST_F(UndoTest, ADeletedTitleComesBackWithItsPictures) {
    // A title with a picture in the profile's picture folder.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const CPictureFolder folder(QFile::encodeName(m_profile.Path()));
    QString strName;
    ASSERT_EQ(folder.Add(png, "png", &strName), CPictureFolder::EResult::Ok);
    const QByteArray seed = kSeed + "[Sub]\r\n氏名1=支店\r\nPicture1=" + strName.toUtf8() +
                            "\r\nPicture1xpos=20\r\nPicture1ypos=30\r\nPicture1Width=100\r\n"
                            "Picture1Height=50\r\n";
    StartWith(seed);
    const CTitleDesign before = CDesignReader(GetAppProfile()).ReadTitle("Sub");
    ASSERT_EQ(before.pictures.size(), 1u);

    OnModal<CTitleListDlg>([](CDialogDriver& d) {
        const int nSub = int(d.Items(CTitleListDlg::IDC_TITLE_LIST).indexOf("Sub"));
        ASSERT_GE(nSub, 0);
        d.ClickItem(CTitleListDlg::IDC_TITLE_LIST, nSub);
        d.Click(CTitleListDlg::IDC_TITLE_DELETE);
        d.Click(IDOK);
    });
    ASSERT_TRUE(Frame()->SendCommand(ID_INPUT_ITEMS));
    m_pItemDriver->Click(D::IDC_ITEM_TITLE_SELECT);
    CDialog::SetModalHook({});
    EXPECT_EQ(GetAppProfile().GetProfileString("CurSetting", "Titles", {}), "Default|");

    Undo();
    EXPECT_EQ(Bytes(), seed);
    EXPECT_EQ(CDesignReader(GetAppProfile()).ReadTitle("Sub"), before);
    QByteArray stored;
    EXPECT_EQ(folder.Read(strName, &stored), CPictureFolder::EResult::Ok);
    EXPECT_EQ(stored, png);
    // The list shows it again.
    OnModal<CTitleListDlg>([](CDialogDriver& d) {
        EXPECT_TRUE(d.Items(CTitleListDlg::IDC_TITLE_LIST).contains("Sub"));
        d.Click(IDCANCEL);
    });
    m_pItemDriver->Click(D::IDC_ITEM_TITLE_SELECT);
}

TEST_F(UndoTest, AValueAnotherProgramChangedIsNotOverwritten) {
    StartWith(kSeed);
    CMessageCapture capture;
    ClickView();
    ASSERT_TRUE(GetAppProfile().WriteProfileStrings("Default",
                                                    {{"氏名1xpos", "120"}, {"氏名1ypos", "45"}}));
    GetAppProfile().WaitForQueuedWrites();
    // An editor changes the place again behind the program's back.
    QByteArray edited = Bytes();
    ASSERT_TRUE(edited.contains("氏名1xpos=120"));
    edited.replace("氏名1xpos=120", "氏名1xpos=121");
    m_profile.WriteBytes(edited);

    Undo();
    EXPECT_EQ(Bytes(), edited);
    ASSERT_EQ(
        capture.BeepedTexts(),
        QStringList{"プロファイルの [Default] 氏名1xpos がほかのプログラムで変更されているため、"
                    "「氏名1 の移動」を元に戻せません。\nプロファイルは書き換えていません。"});
    // The step stays: put back, it goes.
    EXPECT_TRUE(Frame()->IsCommandEnabled(ID_EDIT_UNDO));
    edited.replace("氏名1xpos=121", "氏名1xpos=120");
    m_profile.WriteBytes(edited);
    Undo();
    EXPECT_EQ(Bytes(), kSeed);
}

TEST_F(UndoTest, FieldsAndClicksEndSteps) {
    StartWith(kSeed);
    ASSERT_TRUE(Frame()->SendCommand(ID_INPUT_ITEMS));
    m_pItemDriver->Type(D::IDC_ITEM_CONTENT, "鈴木");
    m_pItemDriver->TypeOn(D::IDC_ITEM_CONTENT, "一郎");
    EXPECT_EQ(GetEditHistory().GetUndoCount(), 1) << "one field's typing";
    // Another item chosen in the list, then its text typed.
    m_pItemDriver->ClickItem(D::IDC_ITEM_LIST,
                             int(m_pItemDriver->Items(D::IDC_ITEM_LIST).indexOf("氏名2")));
    m_pItemDriver->Type(D::IDC_ITEM_CONTENT, "花子");
    EXPECT_EQ(GetEditHistory().GetUndoCount(), 2);
    // Two drags of the same item, each written once at its end.
    for (const char* pszX : {"50", "60"}) {
        ClickView();
        ASSERT_TRUE(GetAppProfile().WriteProfileStrings("Default", {{"氏名1xpos", pszX}}));
        // The event loop goes on after the release.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(GetEditHistory().GetUndoCount(), 4);
    // Nudges by the arrow keys, no click between: one step.
    for (const char* pszY : {"21", "22", "23"})
        ASSERT_TRUE(GetAppProfile().WriteProfileStrings("Default", {{"氏名1ypos", pszY}}));
    EXPECT_EQ(GetEditHistory().GetUndoCount(), 5);
    // The zoom is the program's, not the card's.
    ASSERT_TRUE(m_pApp->WriteProfileInt("Settings", "Zoom", 150));
    EXPECT_EQ(GetEditHistory().GetUndoCount(), 5);
    // The prompt names the last step also where the menu bar tells the item highlighted in a
    // menu it opened (as the keys move through it).
    Frame()->UpdateCmdUI();
    Q_EMIT Frame()->GetMenu()->hovered(Frame()->GetCommandActions()->FindAction(ID_EDIT_UNDO));
    EXPECT_EQ(Frame()->GetMessageText(), "元に戻す: 氏名1 の移動");
}

TEST_F(UndoTest, TheItemDialogShowsWhatUndoWroteAndSavesNothingBack) {
    // 氏名1 of Default has no place stored: a save would create it.
    const QByteArray seed = "\xEF\xBB\xBF[Option]\r\nCurTitle=Default\r\n"
                            "[CurSetting]\r\nTitles=Default|Sub|\r\n"
                            "[Default]\r\n氏名1=山田\r\n[Sub]\r\n氏名1=支店\r\n";
    StartWith(seed);
    ASSERT_TRUE(Frame()->SendCommand(ID_INPUT_ITEMS));
    // Sub chosen in the title list.
    OnModal<CTitleListDlg>([](CDialogDriver& d) {
        d.Type(CTitleListDlg::IDC_TITLE_NAME, "Sub");
        d.Click(IDOK);
    });
    m_pItemDriver->Click(D::IDC_ITEM_TITLE_SELECT);
    CDialog::SetModalHook({});
    EXPECT_EQ(m_pItemDriver->Text(D::IDC_ITEM_CONTENT), "支店");
    ASSERT_EQ(GetEditHistory().GetUndoCount(), 1);
    EXPECT_EQ(UndoPrompt(), "元に戻す: タイトルの選択");
    const QByteArray chosen = Bytes();

    Undo();
    EXPECT_EQ(m_pItemDriver->Text(D::IDC_ITEM_TITLE), "Default");
    EXPECT_EQ(m_pItemDriver->Text(D::IDC_ITEM_CONTENT), "山田");
    EXPECT_FALSE(GetAppProfile().HasKey("Default", "氏名1xpos"));
    EXPECT_EQ(GetEditHistory().GetUndoCount(), 0);
    ASSERT_TRUE(Frame()->IsCommandEnabled(ID_EDIT_REDO));
    Redo();
    EXPECT_EQ(Bytes(), chosen);
    EXPECT_EQ(m_pItemDriver->Text(D::IDC_ITEM_CONTENT), "支店");
}

} // namespace
