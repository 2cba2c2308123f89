// The print command for a title with a back: the sides asked first and remembered across a
// restart, a back of another card size, and a manual job's two halves around the question
// between them, printed to PDF files.
#include "AppFixture.h"
#include "PdfText.h"

#include "dialogs/PrintSidesDlg.h"
#include "platform/FrameworkIds.h"
#include "settings/DesignReader.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using S = CPrintSidesDlg;

class SidesPrintTest : public AppTest {
protected:
    QTemporaryDir m_dir;
    QString m_strPdf;
    // The sides dialogs shown, and the entry each opened on.
    std::vector<int> m_shownOn;
    // The entry the next sides dialog takes with OK; -1 cancels it.
    int m_nChoose = -1;
    // The sheet's sides as each print dialog opened.
    std::vector<CPrintSides> m_dialogSides;
    bool m_bAcceptPrint = true;

    void SetUp() override {
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        m_profile.Set("Default", "MaxPage", "2");
        m_strPdf = m_dir.filePath("cards.pdf");
        StartWithBack(358, 216);
    }
    void TearDown() override {
        CDialog::SetModalHook({});
        AppTest::TearDown();
    }

    // The program with a back on the current title's cards of nWidth × nHeight.
    void StartWithBack(int nWidth, int nHeight) {
        Start();
        View()->m_sheet.SetDesignSource([nWidth, nHeight] {
            CCardDesign design = ReadAppDesign();
            CTitleDesign back = design.title;
            back.strName = QStringLiteral("English");
            back.nWidth = nWidth;
            back.nHeight = nHeight;
            design.back = back;
            return design;
        });
        QPrinter* pPrinter = m_pApp->GetPrinter();
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        pPrinter->setOutputFileName(m_strPdf);
        pPrinter->setPageSize(QPageSize(QPageSize::A4));
        CDialog::SetModalHook([this](CDialog& dlg) {
            if (dlg.GetTemplateId() != S::IDD)
                return;
            auto* pList = qobject_cast<QComboBox*>(dlg.GetDlgItem(S::IDC_SIDES_LIST));
            ASSERT_NE(pList, nullptr);
            m_shownOn.push_back(pList->currentIndex());
            if (m_nChoose < 0)
                return;
            pList->setCurrentIndex(m_nChoose);
            qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->click();
        });
        CView::SetPrintDialogHandler([this](CPrintInfo*) {
            m_dialogSides.push_back(View()->m_sheet.GetPrintSides());
            return m_bAcceptPrint;
        });
    }

    void Print() { EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT)); }
    QString BacksPdf() const { return m_dir.filePath("cards-裏.pdf"); }
};

TEST_F(SidesPrintTest, ATitleWithoutABackPrintsAsBeforeWithoutAsking) {
    View()->m_sheet.SetDesignSource(ReadAppDesign);
    Print();
    EXPECT_TRUE(m_shownOn.empty());
    ASSERT_EQ(m_dialogSides.size(), 1u);
    EXPECT_EQ(m_dialogSides[0], CPrintSides{});
    EXPECT_EQ(PdfPageCount(m_strPdf), 2);
    EXPECT_TRUE(m_pApp->m_questions.isEmpty());
}

TEST_F(SidesPrintTest, ABackOfTheSecondColumnAloneIsAskedAboutAndNamed) {
    m_profile.Set("Option", "CurTitle2", "Shop");
    View()->m_sheet.SetDesignSource([] {
        CCardDesign design = ReadAppDesign();
        design.back2 = design.title2;
        design.back2->strName = QStringLiteral("Shop裏");
        return design;
    });
    QString strNote;
    CDialog::SetModalHook([&](CDialog& dlg) {
        if (dlg.GetTemplateId() == S::IDD)
            strNote = dlg.GetDlgItemText(S::IDC_SIDES_NOTE);
    });
    Print();
    EXPECT_EQ(strNote, "「Shop」の名刺には裏面「Shop裏」があります。印刷する面を選んでください。");
    EXPECT_TRUE(m_dialogSides.empty());
}

TEST_F(SidesPrintTest, CancellingTheChoicePrintsNothing) {
    Print();
    EXPECT_EQ(m_shownOn, std::vector<int>{0});
    EXPECT_TRUE(m_dialogSides.empty());
    EXPECT_FALSE(QFileInfo::exists(m_strPdf));
}

TEST_F(SidesPrintTest, TheChoiceIsRememberedAcrossARestart) {
    m_nChoose = 3;
    m_bAcceptPrint = false;
    Print();
    ASSERT_EQ(m_dialogSides.size(), 1u);
    EXPECT_EQ(m_dialogSides[0], (CPrintSides{ESides::Duplex, EFlip::ShortEdge}));
    // After the job the window draws fronts again.
    EXPECT_EQ(View()->m_sheet.GetPrintSides(), CPrintSides{});
    Stop();
    StartWithBack(358, 216);
    EXPECT_EQ(m_pApp->GetProfileString("Settings", "PrintSides", {}), "duplex-short");
    m_nChoose = -1;
    Print();
    EXPECT_EQ(m_shownOn, (std::vector<int>{0, 3}));
}

TEST_F(SidesPrintTest, ABackOfAnotherSizeIsAskedAboutAndNoStopsTheJob) {
    Stop();
    StartWithBack(300, 216);
    m_nChoose = 2;
    m_pApp->m_nAnswer = IDNO;
    Print();
    ASSERT_EQ(m_pApp->m_questions.size(), 1);
    EXPECT_EQ(m_pApp->m_questions[0],
              "裏面「English」の名刺の大きさ(幅 300 × 高さ 216)が表面「Default」(幅 358 × 高さ "
              "216)と違います。\n裏面は表面の名刺の位置に合わせて印刷されるので、はみ出したり余白"
              "ができたりします。\nこのまま印刷しますか?");
    EXPECT_TRUE(m_dialogSides.empty());
    // はい goes on.
    m_pApp->m_nAnswer = IDYES;
    Print();
    EXPECT_EQ(m_dialogSides.size(), 1u);
    // Both sheets, each front and back.
    EXPECT_EQ(PdfPageCount(m_strPdf), 4);
    // The fronts alone do not ask.
    m_nChoose = 0;
    m_pApp->m_questions.clear();
    Print();
    EXPECT_TRUE(m_pApp->m_questions.isEmpty());
}

// A BackTitle written by hand that names no title, or the title itself: printing says so and
// prints the fronts as a title without a back, asking nothing.
TEST_F(SidesPrintTest, ABackNamedByHandThatCannotBePrintedIsToldAndTheFrontsPrint) {
    Stop();
    const struct {
        const char* pszBack;
        const char* pszMessage;
    } cases[] = {
        {"Nothing", "「Default」の裏面に指定されている「Nothing」という設定はありません。\n裏面は"
                    "印刷しません。ｵﾌﾟｼｮﾝの裏面の設定を確かめてください。"},
        {"default", "「Default」の裏面に「Default」自身が指定されています。\n裏面は印刷しません。"
                    "ｵﾌﾟｼｮﾝの裏面の設定を確かめてください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszBack);
        m_profile.Set("Default", "BackTitle", c.pszBack);
        Start();
        QPrinter* pPrinter = m_pApp->GetPrinter();
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        pPrinter->setOutputFileName(m_strPdf);
        CView::SetPrintDialogHandler([this](CPrintInfo*) {
            m_dialogSides.push_back(View()->m_sheet.GetPrintSides());
            return true;
        });
        m_shownOn.clear();
        m_dialogSides.clear();
        Print();
        EXPECT_EQ(m_pApp->m_messages, QStringList({QString::fromUtf8(c.pszMessage)}));
        EXPECT_TRUE(m_shownOn.empty());
        ASSERT_EQ(m_dialogSides.size(), 1u);
        EXPECT_EQ(m_dialogSides[0], CPrintSides{});
        EXPECT_EQ(PdfPageCount(m_strPdf), 2);
        Stop();
    }
}

TEST_F(SidesPrintTest, AManualJobPrintsTheBacksAfterTheQuestionBesideTheFronts) {
    m_nChoose = 5;
    m_pApp->m_answers = {IDYES};
    Print();
    // The fronts through the print dialog, the backs after the question without it.
    ASSERT_EQ(m_dialogSides.size(), 1u);
    EXPECT_EQ(m_dialogSides[0], CPrintSides{});
    ASSERT_EQ(m_pApp->m_questions.size(), 1);
    EXPECT_EQ(m_pApp->m_questions[0], QString("表面を「%1」に出力しました。\n裏面は「%2」に出力"
                                              "します。よろしいですか?")
                                          .arg(m_strPdf, BacksPdf()));
    EXPECT_EQ(PdfPageCount(m_strPdf), 2);
    EXPECT_EQ(PdfPageCount(BacksPdf()), 2);
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));
    // The next job offers the fronts' file again.
    EXPECT_EQ(m_pApp->GetPrinter()->outputFileName(), m_strPdf);
    EXPECT_EQ(View()->m_sheet.GetPrintSides(), CPrintSides{});
}

TEST_F(SidesPrintTest, CancellingBetweenTheHalvesSaysWhatWasPrinted) {
    m_nChoose = 4;
    m_pApp->m_answers = {IDNO};
    Print();
    EXPECT_EQ(m_pApp->m_questions.size(), 1);
    EXPECT_EQ(
        m_pApp->m_messages,
        QStringList(
            {QString("表面だけを「%1」に出力しました。裏面は出力していません。").arg(m_strPdf)}));
    EXPECT_EQ(PdfPageCount(m_strPdf), 2);
    EXPECT_FALSE(QFileInfo::exists(BacksPdf()));
    EXPECT_EQ(m_pApp->GetPrinter()->outputFileName(), m_strPdf);
    EXPECT_EQ(m_pApp->GetProfileString("Settings", "PrintSides", {}), "manual-long");
}

TEST_F(SidesPrintTest, ThePreviewFollowsTheChoiceUntilItCloses) {
    m_nChoose = 4;
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    // A manual job previews as the sheets it makes.
    EXPECT_EQ(View()->m_sheet.GetPrintSides(), (CPrintSides{ESides::Duplex, EFlip::LongEdge}));
    ASSERT_TRUE(Frame()->SendCommand(AFX_ID_PREVIEW_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(View()->m_sheet.GetPrintSides(), CPrintSides{});
}

} // namespace
