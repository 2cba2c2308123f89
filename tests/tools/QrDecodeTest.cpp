// The QR codes zarvok-print renders read back, with zbarimg, to exactly the texts they are made
// of: a Japanese card's vCard, each person's of a list, each card's serial number, and the PDF's
// and the SVG's as much as the PNG's.
#include "TempProfile.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Prints name cards with zarvok-print, reads the QR codes back with zbarimg and compares the texts
// byte for byte. Each test calls Design first for the common card, then sets the keys that differ,
// and only then prints. DecodePage goes by way of a 300 dpi PNG, while the PDF and SVG are turned
// into PNGs by other tools before decoding. Lines and Cards cut zbarimg's output into single codes
// and sort them. Programs run through RunProgram, which marks the test failed on a nonzero exit
// and passes the code on through pnExit.
QByteArray RunProgram(const QString& strProgram, const QStringList& args, int* pnExit) {
    QProcess process;
    process.start(strProgram, args);
    EXPECT_TRUE(process.waitForFinished(120000)) << strProgram.toStdString();
    *pnExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    EXPECT_EQ(*pnExit, 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// zarvok-print's page as PNG at 300 dpi, and the codes zbarimg finds in it, each followed by
// a line break of its own.
QByteArray DecodePage(const QStringList& args, const QString& strPng) {
    int nExit = 0;
    RunProgram(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
               args + QStringList{"--dpi", "300", strPng}, &nExit);
    // Without a page there is nothing to decode. The failure is already recorded, and the empty
    // result also fails the caller's comparison.
    if (nExit != 0)
        return {};
    // With --raw zbarimg leaves out the code type before each text. It exits with an error when it
    // finds no code, which RunProgram records as a failure.
    return RunProgram("zbarimg", {"--quiet", "--raw", strPng}, &nExit);
}

// The codes of a decoded page whose texts hold no line break, sorted.
QByteArrayList Lines(const QByteArray& decoded) {
    QByteArrayList lines = decoded.split('\n');
    lines.removeAll(QByteArray());
    // Sorting makes the comparison independent of the order in which zbarimg finds the codes on
    // the page.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The vCards of a decoded page, sorted.
QByteArrayList Cards(const QByteArray& decoded) {
    const QByteArray end = "END:VCARD\r\n";
    QByteArrayList cards;
    // A vCard has line breaks of its own, so a piece is joined to the last card until that card
    // ends with END:VCARD and its CRLF. For "END:VCARD\r\n\n" the pieces are "END:VCARD\r", "" and
    // "": the first empty piece restores the line feed and completes the card, the second is
    // dropped, or is the start of the next card when more text follows.
    for (QByteArray card : decoded.split('\n')) {
        if (!cards.isEmpty() && !cards.back().endsWith(end))
            cards.back() += '\n' + card;
        else if (!card.isEmpty())
            cards.push_back(card);
    }
    std::sort(cards.begin(), cards.end());
    return cards;
}

class QrDecodeTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    QString Out(const QString& strName) const { return m_profile.Dir() + "/" + strName; }
    // The expected vCards are built from these values: 肩書き1 becomes ORG, 肩書き2 TITLE, and the two
    // address lines are joined with a blank. The labels before the phone numbers, such as "TEL"
    // and "携帯", do not appear in the code, so a change here must be followed in the expected
    // texts.
    void Design() {
        m_profile.Set("Default", "氏名1", "山田 太郎");
        m_profile.Set("Default", "氏名1xpos", "20");
        m_profile.Set("Default", "氏名1ypos", "40");
        m_profile.Set("Default", "肩書き1", "株式会社ザルヴォク");
        m_profile.Set("Default", "肩書き2", "営業部 部長");
        m_profile.Set("Default", "住所1", "〒100-0001");
        m_profile.Set("Default", "住所2", "東京都千代田区千代田1-1");
        m_profile.Set("Default", "電話", "TEL 03-1234-5678");
        m_profile.Set("Default", "携帯電話", "携帯 090-1111-2222");
        m_profile.Set("Default", "FAX", "FAX 03-1234-5679");
        m_profile.Set("Default", "Email", "taro@example.jp");
        m_profile.Set("Default", "HomePage", "https://example.jp/");
        m_profile.Set("Default", "QR", "vCard");
        m_profile.Set("Default", "QRxpos", "250");
        m_profile.Set("Default", "QRypos", "100");
        m_profile.Set("Default", "QRSize", "100");
    }
};

} // namespace

TEST_F(QrDecodeTest, AJapaneseCardsCodeReadsAsItsVCard) {
    Design();
    const QByteArray decoded =
        DecodePage({"--profile", m_profile.Path(), "--single-card"}, Out("card.png"));
    // The last line feed is the one zbarimg adds after each code; the CRLF before it belongs to
    // the vCard.
    EXPECT_EQ(decoded, "BEGIN:VCARD\r\n"
                       "VERSION:3.0\r\n"
                       "N:山田;太郎;;;\r\n"
                       "FN:山田 太郎\r\n"
                       "ORG:株式会社ザルヴォク\r\n"
                       "TITLE:営業部 部長\r\n"
                       "ADR;TYPE=WORK:;;〒100-0001 東京都千代田区千代田1-1;;;;\r\n"
                       "TEL;TYPE=WORK,VOICE:03-1234-5678\r\n"
                       "TEL;TYPE=CELL,VOICE:090-1111-2222\r\n"
                       "TEL;TYPE=WORK,FAX:03-1234-5679\r\n"
                       "EMAIL;TYPE=INTERNET:taro@example.jp\r\n"
                       "URL:https://example.jp/\r\n"
                       "END:VCARD\r\n\n");
    // Every level reads as well, the highest with the most modules.
    for (const char* pszLevel : {"L", "H"}) {
        // The loop prints over the same card.png, and the start of the vCard is enough to show
        // that the code was read.
        m_profile.Set("Default", "QRLevel", pszLevel);
        EXPECT_TRUE(DecodePage({"--profile", m_profile.Path(), "--single-card"}, Out("card.png"))
                        .startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\n"))
            << pszLevel;
    }
}

TEST_F(QrDecodeTest, EachPersonOfAListReadsAsTheirOwnCard) {
    Design();
    const QString strList = Out("people.csv");
    QFile file(strList);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The columns bear the names of the profile's items and replace their values for each person.
    // The quotes keep the comma of the third name inside one field, and a 枚数 of 1 gives each
    // person one card.
    file.write("氏名1,電話,Email,枚数\n"
               "山田 太郎,03-1111-1111,taro@example.jp,1\n"
               "鈴木 花子,03-2222-2222,hanako@example.jp,1\n"
               "\"佐藤, 一郎\",03-3333-3333,ichiro@example.jp,1\n");
    file.close();
    const QByteArray decoded =
        DecodePage({"--profile", m_profile.Path(), "--merge", strList}, Out("people.png"));
    // The parameters are what the list changes; company, title, address, mobile and fax have no
    // column and stay as Design set them.
    auto card = [](const QByteArray& family, const QByteArray& given, const QByteArray& fn,
                   const QByteArray& tel, const QByteArray& mail) {
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";" + given + ";;;\r\nFN:" + fn +
               "\r\nORG:株式会社ザルヴォク\r\nTITLE:営業部 部長\r\n"
               "ADR;TYPE=WORK:;;〒100-0001 東京都千代田区千代田1-1;;;;\r\n"
               "TEL;TYPE=WORK,VOICE:" +
               tel +
               "\r\nTEL;TYPE=CELL,VOICE:090-1111-2222\r\nTEL;TYPE=WORK,FAX:03-1234-5679\r\n"
               "EMAIL;TYPE=INTERNET:" +
               mail + "\r\nURL:https://example.jp/\r\nEND:VCARD\r\n";
    };
    // The name is split at its blank, so the comma stays with the family name.
    QByteArrayList expected = {
        card("山田", "太郎", "山田 太郎", "03-1111-1111", "taro@example.jp"),
        card("鈴木", "花子", "鈴木 花子", "03-2222-2222", "hanako@example.jp"),
        // The comma of the name is escaped.
        card("佐藤\\,", "一郎", "佐藤\\, 一郎", "03-3333-3333", "ichiro@example.jp"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Cards(decoded), expected) << decoded.toStdString();
}

TEST_F(QrDecodeTest, EachCardOfANumberedSheetReadsAsItsNumber) {
    Design();
    // The number takes the place of %i, so the first card reads "No.41".
    m_profile.Set("Default", "シリアル", "No.%i");
    m_profile.Set("Default", "Initial", "41");
    // The limit lies above 56, the last number that two pages of eight cards reach from 41.
    m_profile.Set("Default", "Max", "100");
    m_profile.Set("Default", "MaxPage", "2");
    m_profile.Set("Default", "QR", "Text");
    m_profile.Set("Default", "QRText", "https://example.jp/会員/{シリアル}?{氏名1}");
    m_profile.Set("Default", "QRSize", "80");
    // Only the second page is printed, which leaves eight codes in a single PNG.
    const QByteArray decoded =
        DecodePage({"--profile", m_profile.Path(), "--pages", "2"}, Out("serial.png"));
    QByteArrayList expected;
    // Page 2 of eight cards a page starts at 49.
    for (int n = 49; n <= 56; ++n)
        expected << "https://example.jp/会員/No." + QByteArray::number(n) + "?山田 太郎";
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Lines(decoded), expected) << decoded.toStdString();
}

TEST_F(QrDecodeTest, ThePdfsAndTheSvgsCodesReadAsThePngs) {
    Design();
    const QString strPdf = Out("card.pdf");
    int nExit = 0;
    RunProgram(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
               {"--profile", m_profile.Path(), "--single-card", strPdf}, &nExit);
    ASSERT_EQ(nExit, 0);
    // With -singlefile pdftoppm adds no page number, so the output is exactly fromPdf.png.
    RunProgram("pdftoppm", {"-r", "300", "-png", "-singlefile", strPdf, Out("fromPdf")}, &nExit);
    ASSERT_EQ(nExit, 0);
    const QByteArray fromPdf =
        RunProgram("zbarimg", {"--quiet", "--raw", Out("fromPdf.png")}, &nExit);
    EXPECT_EQ(fromPdf,
              DecodePage({"--profile", m_profile.Path(), "--single-card"}, Out("card.png")));
    // Two empty results would also be equal; this makes sure that a vCard was read.
    EXPECT_TRUE(fromPdf.startsWith("BEGIN:VCARD\r\n"));

    const QString strSvg = Out("card.svg");
    RunProgram(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
               {"--profile", m_profile.Path(), "--single-card", strSvg}, &nExit);
    ASSERT_EQ(nExit, 0);
    // An SVG is transparent where nothing is drawn, and the white background gives the dark
    // modules the contrast a reader needs.
    RunProgram("rsvg-convert",
               {"-d", "300", "-p", "300", "-b", "white", strSvg, "-o", Out("fromSvg.png")}, &nExit);
    ASSERT_EQ(nExit, 0);
    EXPECT_EQ(RunProgram("zbarimg", {"--quiet", "--raw", Out("fromSvg.png")}, &nExit), fromPdf);
}

TEST_F(QrDecodeTest, APdfHoldsACodeOnceForAllTheCardsThatShowIt) {
    Design();
    m_profile.Set("Default", "MaxPage", "3");
    const QString strPdf = Out("cards.pdf");
    int nExit = 0;
    RunProgram(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
               {"--profile", m_profile.Path(), strPdf}, &nExit);
    ASSERT_EQ(nExit, 0);
    // One line a picture drawn: its page, ... its object number in the eleventh column.
    const QByteArray list = RunProgram("pdfimages", {"-list", strPdf}, &nExit);
    // The set keeps each object number once, while nDrawn counts every drawing of it.
    QSet<QByteArray> objects;
    int nDrawn = 0;
    // The first two lines are the column titles and the rule below them.
    for (const QByteArray& line : list.split('\n').mid(2)) {
        // The columns are padded with blanks; simplified() reduces them to one each, so that
        // fields[10] is the eleventh column. The empty line at the end has too few fields and is
        // skipped.
        const QByteArrayList fields = line.simplified().split(' ');
        if (fields.size() < 12)
            continue;
        ++nDrawn;
        objects.insert(fields[10]);
    }
    EXPECT_EQ(nDrawn, 24) << "three pages of eight cards";
    // Each card has the same text and so the same code, which lets 24 drawings share one object.
    EXPECT_EQ(objects.size(), 1) << list.toStdString();
}
