// Printing through the print command: the print dialog, the progress box and a PDF printer.
#include "AppFixture.h"
#include "PdfText.h"

#include "platform/FrameworkIds.h"
#include "platform/PrintJob.h"
#include "platform/PrintProgressDlg.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Prints PDF files through the frame's print command or a print job run directly, and reads them
// back with poppler's tools to check pages, words, positions and fonts. The fixture starts the
// application in SetUp, so a test changes the profile while it runs and expects the next job to
// follow. The print dialog is either the real one, worked by Print while the command waits in it,
// or a handler that answers in its place. Eight cards fit on a sheet with the fixture's settings,
// so the words of a page are mostly compared with a run of eight numbers.
QStringList Numbers(int nFrom, int nTo) {
    QStringList list;
    for (int n = nFrom; n <= nTo; ++n)
        list << QString::number(n);
    return list;
}

class PrintPdfTest : public AppTest {
protected:
    QTemporaryDir m_dir;
    QString m_strPdf;

    void SetUp() override {
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        m_profile.Set("Default", "MaxPage", "3");
        m_strPdf = m_dir.filePath("cards.pdf");
        Start();
        QPrinter* pPrinter = m_pApp->GetPrinter();
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        pPrinter->setOutputFileName(m_strPdf);
        // Fixes the paper, so that the number of cards on a sheet does not depend on the machine's
        // default page size.
        pPrinter->setPageSize(QPageSize(QPageSize::A4));
    }

    // Runs the print command; fnDialog handles the print dialog once it shows.
    void Print(const std::function<void(QPrintDialog*)>& fnDialog) {
        bool bSeen = false;
        // Looks for the dialog every 20 ms and calls fnDialog once it is the active modal widget.
        // It is a std::function because the lambda has to name itself to set the next timer.
        std::function<void()> poll = [&] {
            auto* pDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!pDialog) {
                QTimer::singleShot(20, poll);
                return;
            }
            bSeen = true;
            fnDialog(pDialog);
        };
        // Must be set before the command is sent: SendCommand does not return until the dialog is
        // closed, and the timer runs in the dialog's own event loop.
        QTimer::singleShot(0, poll);
        EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
        EXPECT_TRUE(bSeen) << "no print dialog";
    }
};

TEST_F(PrintPdfTest, ThreePagesNumberOnFromPageToPage) {
    // Starting from 0, which is neither expected value, shows whether the dialog was reached.
    int nMin = 0;
    int nMax = 0;
    Print([&](QPrintDialog* pDialog) {
        nMin = pDialog->minPage();
        nMax = pDialog->maxPage();
        pDialog->accept();
    });
    EXPECT_EQ(nMin, 1);
    EXPECT_EQ(nMax, 3);
    ASSERT_EQ(PdfPageCount(m_strPdf), 3);
    EXPECT_EQ(PdfWords(m_strPdf, 1), Numbers(1, 8));
    EXPECT_EQ(PdfWords(m_strPdf, 2), Numbers(9, 16));
    EXPECT_EQ(PdfWords(m_strPdf, 3), Numbers(17, 24));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}

TEST_F(PrintPdfTest, MaxEndsTheNumbers) {
    m_profile.Set("Default", "Max", "10");
    Print([](QPrintDialog* pDialog) { pDialog->accept(); });
    // Max ends the numbers but not the pages: MaxPage still gives three, the second with 9 and 10
    // only and the third blank.
    ASSERT_EQ(PdfPageCount(m_strPdf), 3);
    EXPECT_EQ(PdfWords(m_strPdf, 2), Numbers(9, 10));
    // An empty list really means a blank page, since PdfWords returns a marker word when pdftotext
    // fails.
    EXPECT_TRUE(PdfWords(m_strPdf, 3).isEmpty());
}

TEST_F(PrintPdfTest, TheDialogOffersOnePageUpToMaxPage) {
    struct {
        const char* pszMaxPage;
        int nMax;
    } cases[] = {{"3", 3}, {"0", 1}, {"1", 1}, {"7", 7}};
    for (const auto& c : cases) {
        m_profile.Set("Default", "MaxPage", c.pszMaxPage);
        // Removes the last case's file, so that a job which writes nothing gives -1 below and not
        // the old page count.
        QFile::remove(m_strPdf);
        int nMax = 0;
        Print([&](QPrintDialog* pDialog) {
            nMax = pDialog->maxPage();
            EXPECT_EQ(pDialog->minPage(), 1);
            EXPECT_TRUE(pDialog->testOption(QAbstractPrintDialog::PrintPageRange));
            // The free page list is Qt's own widget: if Qt renames it, this must say so.
            QWidget* pList = pDialog->findChild<QWidget*>("pagesLineEdit");
            EXPECT_NE(pList, nullptr) << "Qt's page list is gone or renamed";
            // The expectation above does not stop the test, so the pointer is checked before it is
            // used.
            if (pList) {
                EXPECT_TRUE(pList->isHidden()) << "only a run of pages is offered";
            }
            pDialog->accept();
        });
        EXPECT_EQ(nMax, c.nMax) << c.pszMaxPage;
        EXPECT_EQ(PdfPageCount(m_strPdf), c.nMax) << c.pszMaxPage;
    }
}

TEST_F(PrintPdfTest, ASheetPastThePageIsNamedBeforeItPrints) {
    CView::SetPrintDialogHandler([](CPrintInfo*) { return true; });
    // Five rows of 216 with gaps of 10 from 15 down: the last row ends 1130 below the corner,
    // inside A4's 1169 and 30 past Letter's 1100 (7.62 mm).
    m_profile.Set("Option", "Line", "5");
    // Top 15 puts the first row 10 below the corner. Four steps of 226 and one height of 216 add
    // 1120, which makes the 1130 above, in hundredths of an inch.
    m_profile.Set("Option", "Top", "15");
    QPrinter* pPrinter = m_pApp->GetPrinter();
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    EXPECT_TRUE(m_pApp->m_questions.isEmpty()) << qPrintable(m_pApp->m_questions.join('\n'));
    EXPECT_EQ(PdfPageCount(m_strPdf), 3);
    // The file has to go, or the check after the refused job would find this one.
    ASSERT_TRUE(QFile::remove(m_strPdf));

    pPrinter->setPageSize(QPageSize(QPageSize::Letter));
    // The answer given to every question box from here on, until it is changed; with IDNO the job
    // must end before it writes a file.
    m_pApp->m_nAnswer = IDNO;
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    ASSERT_EQ(m_pApp->m_questions.size(), 1);
    EXPECT_EQ(m_pApp->m_questions[0],
              "名刺の5段目が用紙の印刷できる範囲から下に 7.6 mm はみ出します。\n"
              "このまま印刷しますか?\n(ｵﾌﾟｼｮﾝで直すときは「いいえ」を選んでください)");
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));
    EXPECT_FALSE(QFile::exists(m_strPdf));

    m_pApp->m_nAnswer = IDYES;
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    // The questions add up, as the list was not cleared: one from the refused job and one from
    // this.
    EXPECT_EQ(m_pApp->m_questions.size(), 2);
    EXPECT_EQ(PdfPageCount(m_strPdf), 3);

    // Columns: three of 358 from 10 end at 10 + 5 + 2 * 368 + 358 = 1109, past Letter's 850
    // from the third (259 = 65.8 mm) and past A4's 826.8 from the third too.
    m_profile.Set("Option", "Line", "1");
    m_profile.Set("Option", "Column", "3");
    // Back at one row, only the columns can overrun. The second ends at 15 + 368 + 358 = 741,
    // inside Letter's 850, so the third is the first to be named.
    m_profile.Set("Option", "Top", "10");
    m_pApp->m_questions.clear();
    m_pApp->m_nAnswer = IDNO;
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    ASSERT_EQ(m_pApp->m_questions.size(), 1);
    EXPECT_TRUE(m_pApp->m_questions[0].startsWith(
        "名刺の3列目が用紙の印刷できる範囲から右に 65.8 mm はみ出します。\n"))
        << qPrintable(m_pApp->m_questions[0]);
    // A left offset past the paper's edge names the first column.
    m_profile.Set("Option", "Column", "1");
    // The column starts at -25 + 5 = -20, which is 0.2 inch or 5.08 mm outside the paper. The
    // answer is still IDNO.
    m_profile.Set("Option", "Left", "-25");
    m_pApp->m_questions.clear();
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    ASSERT_EQ(m_pApp->m_questions.size(), 1);
    EXPECT_TRUE(m_pApp->m_questions[0].startsWith(
        "名刺の1列目が用紙の印刷できる範囲から左に 5.1 mm はみ出します。\n"))
        << qPrintable(m_pApp->m_questions[0]);
}

TEST_F(PrintPdfTest, CancelledDialogPrintsNothing) {
    Print([](QPrintDialog* pDialog) { pDialog->reject(); });
    // The printer was given its file name in SetUp, but no file may appear before a job starts.
    EXPECT_FALSE(QFile::exists(m_strPdf));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}

TEST_F(PrintPdfTest, PrinterThatCannotStartSaysSo) {
    // Replaces the fixture's name with one in a folder that does not exist, so the file cannot be
    // opened.
    m_pApp->GetPrinter()->setOutputFileName(m_dir.filePath("no/such/dir/cards.pdf"));
    CView::SetPrintDialogHandler([](CPrintInfo*) { return true; });
    // True tells that the command was handled, not that it printed; the failure shows only in the
    // message.
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    const QString strPath = QDir::toNativeSeparators(m_dir.filePath("no/such/dir/cards.pdf"));
    EXPECT_EQ(m_pApp->m_messages, QStringList({"印刷処理を開始できませんでした。\nﾌｧｲﾙ「" +
                                               strPath + "」に書き込めません。"}));
}

TEST_F(PrintPdfTest, APdfFileHasNoMarginsOfQt) {
    // The card's corner is 0.15 in from the left and 0.05 in from the top of the page (Left and
    // Top 10): with Qt's default margins it would be 10 pt further in.
    m_profile.Set("Default", "MaxPage", "1");
    CView::SetPrintDialogHandler([](CPrintInfo*) { return true; });
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    QProcess proc;
    // With -bbox pdftotext gives each word's box in points, 72 to the inch, measured from the
    // page's top left corner.
    proc.start("pdftotext", {"-bbox", m_strPdf, "-"});
    ASSERT_TRUE(proc.waitForFinished(30000));
    const QString strOut = QString::fromUtf8(proc.readAllStandardOutput());
    // The word must be exactly 1, so that 10 or another number holding a 1 cannot match.
    const QRegularExpression re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>1</word>");
    const auto match = re.match(strOut);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(strOut);
    // 0.15 inch is 10.8 points and 0.05 inch is 3.6. The tolerance of 1.5 leaves room for the
    // glyph's own edge but not for a margin of 10 points.
    EXPECT_NEAR(match.captured(1).toDouble(), 0.15 * 72, 1.5);
    EXPECT_NEAR(match.captured(2).toDouble(), 0.05 * 72, 1.5);
    EXPECT_TRUE(m_pApp->m_messages.isEmpty());
}

TEST_F(PrintPdfTest, ProgressBoxNamesTheJobAndCountsThePages) {
    std::vector<QStringList> seen;
    QString strCaption;
    CPrintJob job(View(), m_pApp->GetPrinter(), Frame());
    // Leaves out the print dialog, so Run goes straight to printing and the progress box.
    job.SetDirect(true);
    job.SetDocTitle("Zarvok");
    job.SetCaption(m_pApp->GetAppName());
    job.SetPortProvider([this](QPrinter* p) { return m_pApp->GetPrinterPort(p); });
    job.SetProgressObserver([&](CPrintProgressDlg* pDlg, int) {
        // The lines are copied at each call, because the box changes its text from page to page.
        seen.push_back(pDlg->GetLines());
        strCaption = pDlg->windowTitle();
        EXPECT_TRUE(pDlg->isVisible());
        EXPECT_EQ(pDlg->GetCancelButton()->text(), "ｷｬﾝｾﾙ");
    });
    EXPECT_EQ(job.Run(), CPrintJob::Printed);
    // Three pages make four calls; the first three show the page numbers 1 to 3.
    ASSERT_EQ(seen.size(), 4u);
    // The name the print dialog gives printing to a file.
    const QString strPrinter = CPrintJob::PrinterDisplayName(m_pApp->GetPrinter());
    EXPECT_EQ(strPrinter, "PDF ファイルに出力");
    EXPECT_EQ(seen[0], QStringList({"印刷中", "Zarvok", "を", strPrinter, m_strPdf + " へ出力中",
                                    "ﾍﾟｰｼﾞ 1"}));
    EXPECT_EQ(seen[1].last(), "ﾍﾟｰｼﾞ 2");
    EXPECT_EQ(seen[2].last(), "ﾍﾟｰｼﾞ 3");
    EXPECT_EQ(strCaption, "名刺印刷ソフトZarvok");
    EXPECT_EQ(PdfPageCount(m_strPdf), 3);
}

TEST_F(PrintPdfTest, CancelStopsTheJob) {
    CPrintJob job(View(), m_pApp->GetPrinter(), Frame());
    job.SetDirect(true);
    int nPages = 0;
    job.SetProgressObserver([&](CPrintProgressDlg* pDlg, int nDone) {
        nPages = nDone;
        // Clicks from inside the observer, while the job is running. The job has to notice before
        // it calls again, or nPages would go past 1.
        if (nDone == 1)
            pDlg->GetCancelButton()->click();
    });
    EXPECT_EQ(job.Run(), CPrintJob::Cancelled);
    EXPECT_EQ(nPages, 1);
    // Any other result will do: a file cut short has fewer pages, and a missing or unreadable one
    // gives -1.
    EXPECT_NE(PdfPageCount(m_strPdf), 3);
}

TEST_F(PrintPdfTest, PartOfTheJobKeepsItsNumbers) {
    CPrintJob job(View(), m_pApp->GetPrinter(), Frame());
    // The job is not direct, so Run asks this handler, which picks pages 2 to 3 and accepts.
    CView::SetPrintDialogHandler([](CPrintInfo* pInfo) {
        pInfo->SetPageRange(2, 3);
        return true;
    });
    EXPECT_EQ(job.Run(), CPrintJob::Printed);
    ASSERT_EQ(PdfPageCount(m_strPdf), 2);
    // The file counts its own pages from 1, but the cards keep the job's numbers: its first page
    // is page 2 of the job, with 9 to 16.
    EXPECT_EQ(PdfWords(m_strPdf, 1), Numbers(9, 16));
    EXPECT_EQ(PdfWords(m_strPdf, 2), Numbers(17, 24));
}

} // namespace

namespace {

// The PDF that the print dialog writes reads back as the card's texts, whichever face draws
// them; the job spooled to a queue is written the same way.
TEST_F(PrintPdfTest, ThePdfsTextIsTheCardsText) {
    // 𠮷 and 😀 take two UTF-16 units each in a QString, so a text written to the PDF unit by unit
    // would not read back the same.
    const struct {
        const char* pszItem;
        const char* pszText;
        const char* pszFace;
    } kItems[] = {
        {"氏名1", "山田 太郎", "ＭＳ 明朝"},
        {"氏名2", "𠮷野 髙橋 﨑", "ＭＳ ゴシック"},
        {"肩書き1", "名刺 😀", "IPAPGothic"},
    };
    m_profile.Set("Default", "MaxPage", "1");
    // No serial, and one card on the page, so the words are the three items' texts and each comes
    // once.
    m_profile.Set("Default", "シリアル", "");
    m_profile.Set("Option", "Column", "1");
    m_profile.Set("Option", "Line", "1");
    int nY = 20;
    QStringList wanted;
    for (const auto& item : kItems) {
        const QString strItem = QString::fromUtf8(item.pszItem);
        m_profile.Set("Default", strItem, QString::fromUtf8(item.pszText));
        m_profile.Set("Default", strItem + "xpos", "10");
        // The items stand at 50, 80 and 110, one below the other, so that pdftotext reads them in
        // the order of wanted.
        m_profile.Set("Default", strItem + "ypos", QString::number(nY += 30));
        m_profile.Set("Default", strItem + "FontFace", QString::fromUtf8(item.pszFace));
        // PdfWords splits at white space, so each text is split too: 山田 太郎 counts as two words.
        wanted << QString::fromUtf8(item.pszText).split(' ');
    }
    Print([](QPrintDialog* pDialog) { pDialog->accept(); });
    EXPECT_EQ(PdfWords(m_strPdf, 1), wanted);
    QProcess fonts;
    fonts.start("pdffonts", {m_strPdf});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    // Drops the two heading lines of pdffonts, which leaves one row for each font.
    const QStringList rows =
        QString::fromUtf8(fonts.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(rows.isEmpty());
    // Six capitals and a plus sign before the name mark an embedded subset of a font, so the file
    // does not depend on the reader having the face.
    for (const QString& strRow : rows)
        EXPECT_TRUE(strRow.contains(QRegularExpression("^[A-Z]{6}\\+"))) << strRow.toStdString();
}

} // namespace
