// What a title's QR code encodes: the vCard and MECARD built from the card's items, their
// escaping, the template's item references, and the code's keys read into the design.
#include "settings/CodeContent.h"
#include "TempProfile.h"
#include "settings/DesignReader.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// The lambda holds its own copy of the hash, so a temporary such as Items({}) may end while the
// function lives on. An item with no entry comes back as an empty QString, so to the code under
// test a missing item and an empty one look alike.
CCodeContent::CItemText Items(const QHash<QString, QString>& texts) {
    return [texts](const QString& strItem) { return texts.value(strItem); };
}

// The numbers and addresses carry their labels on purpose, with ASCII and full-width separators,
// since the code text must hold the bare value. PHS has a number here but appears in neither the
// vCard nor the MECARD expected below.
const QHash<QString, QString> kYamada = {
    {"氏名1", "山田 太郎"},
    {"肩書き1", "株式会社ザルヴォク"},
    {"肩書き2", "営業部 部長"},
    {"住所1", "〒100-0001"},
    {"住所2", "東京都千代田区千代田1-1"},
    {"電話", "TEL 03-1234-5678"},
    {"携帯電話", "携帯：090-1111-2222"},
    {"FAX", "FAX (03)1234-5679"},
    {"Email", "E-mail: taro@example.jp"},
    {"HomePage", "URL https://example.jp/"},
    {"PHS", "070-0000-0000"},
};

} // namespace

// The whole text is compared, so the order of the lines and the CRLF endings count as well. The
// name is parted at its space for N but kept whole in FN. The two address items are joined by a
// space and put in ADR's third component, the street, hence the two semicolons before them.
TEST(CodeContent, TheVCardHoldsTheCardsItems) {
    EXPECT_EQ(CCodeContent::VCard(Items(kYamada)),
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N:山田;太郎;;;\r\nFN:山田 太郎\r\n"
              "ORG:株式会社ザルヴォク\r\nTITLE:営業部 部長\r\n"
              "ADR;TYPE=WORK:;;〒100-0001 東京都千代田区千代田1-1;;;;\r\n"
              "TEL;TYPE=WORK,VOICE:03-1234-5678\r\n"
              "TEL;TYPE=CELL,VOICE:090-1111-2222\r\n"
              "TEL;TYPE=WORK,FAX:(03)1234-5679\r\n"
              "EMAIL;TYPE=INTERNET:taro@example.jp\r\n"
              "URL:https://example.jp/\r\n"
              "END:VCARD\r\n");
}

// N and FN stay even when blank, because vCard 3.0 requires both properties.
TEST(CodeContent, EmptyItemsGiveNoLineButTheNameIsAlwaysThere) {
    EXPECT_EQ(CCodeContent::VCard(Items({})),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nEND:VCARD\r\n");
    // With 住所2 alone no joining space is left in front of 大阪, and a name without a space fills the
    // family part only.
    EXPECT_EQ(CCodeContent::VCard(Items({{"氏名1", "山田"}, {"住所2", "大阪"}})),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;;;;\r\nFN:山田\r\n"
              "ADR;TYPE=WORK:;;大阪;;;;\r\nEND:VCARD\r\n");
    // The ideographic space parts the names too.
    EXPECT_TRUE(CCodeContent::VCard(Items({{"氏名1", "鈴木　花子"}})).contains("N:鈴木;花子;;;"));
}

// A CRLF must become one \n and not two, so the pair has to be handled as a single break. The
// colon needs no escape in a vCard value, unlike in a MECARD.
TEST(CodeContent, VCardValuesAreEscaped) {
    const struct {
        const char* pszIn;
        const char* pszOut;
    } cases[] = {
        {"a,b", "a\\,b"},    {"a;b", "a\\;b"},           {"a\\b", "a\\\\b"}, {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\nb"}, {"日本語:OK", "日本語:OK"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCodeContent::EscapeVCard(QString::fromUtf8(c.pszIn)),
                  QString::fromUtf8(c.pszOut))
            << c.pszIn;
    // The name is parted before it is escaped: "Doe; John" splits at the space into "Doe;" and
    // "John", and then the semicolon of the first part gets its backslash. In "N:Doe\;;John" the
    // first semicolon is therefore text and the second one parts the components.
    const QString strCard =
        CCodeContent::VCard(Items({{"氏名1", "Doe; John"}, {"肩書き1", "A, B\\C"}}));
    EXPECT_TRUE(strCard.contains("N:Doe\\;;John;;;\r\n")) << strCard.toStdString();
    EXPECT_TRUE(strCard.contains("ORG:A\\, B\\\\C\r\n")) << strCard.toStdString();
}

// Each text goes through all three readers, which differ when they find nothing: PhoneNumber gives
// an empty string, while MailAddress and WebAddress give back the whole text. Full-width
// characters are turned into ASCII even then, as the 03-1234-5678 row shows for mail and web.
TEST(CodeContent, TheAddressesAreTakenFromTheirLabels) {
    const struct {
        const char* pszIn;
        const char* pszPhone;
        const char* pszMail;
        const char* pszWeb;
    } cases[] = {
        {"TEL 03-1234-5678", "03-1234-5678", "TEL 03-1234-5678", "TEL 03-1234-5678"},
        {"０３－１２３４－５６７８", "03-1234-5678", "03-1234-5678", "03-1234-5678"},
        {"+81-3-1234-5678 (代表)", "+81-3-1234-5678", "+81-3-1234-5678 (代表)",
         "+81-3-1234-5678 (代表)"},
        {"mail:<a@b.jp>", "", "a@b.jp", "mail:<a@b.jp>"},
        {"ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ", "", "taro@example.jp", "taro@example.jp"},
        {"HP: www.example.jp/x 本社", "", "HP: www.example.jp/x 本社", "www.example.jp/x"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const QString strIn = QString::fromUtf8(c.pszIn);
        EXPECT_EQ(CCodeContent::PhoneNumber(strIn), QString::fromUtf8(c.pszPhone)) << c.pszIn;
        EXPECT_EQ(CCodeContent::MailAddress(strIn), QString::fromUtf8(c.pszMail)) << c.pszIn;
        EXPECT_EQ(CCodeContent::WebAddress(strIn), QString::fromUtf8(c.pszWeb)) << c.pszIn;
    }
}

// MECARD has its own layout: a comma parts the names, the title goes into NOTE, and the fax number
// is left out. The text ends in two semicolons, one closing the URL field and one closing the
// card, so a card without items is "MECARD:;".
TEST(CodeContent, TheMeCardHoldsTheCardsItems) {
    EXPECT_EQ(CCodeContent::MeCard(Items(kYamada)),
              "MECARD:N:山田,太郎;ORG:株式会社ザルヴォク;NOTE:営業部 部長;TEL:03-1234-5678;"
              "TEL:090-1111-2222;EMAIL:taro@example.jp;"
              "ADR:〒100-0001 東京都千代田区千代田1-1;URL:https\\://example.jp/;;");
    // A line break turns into a space here, where the vCard writes \n.
    EXPECT_EQ(CCodeContent::EscapeMeCard("a;b,c:d\\e\nf"), "a\\;b\\,c\\:d\\\\e f");
    EXPECT_EQ(CCodeContent::MeCard(Items({})), "MECARD:;");
}

// 電話 and 不明 both get an empty text from fnText, yet only the first is replaced. What counts as a
// reference must therefore not be decided by the text being empty. An unknown name or an unclosed
// brace stays as typed, and in "{{氏名1}}" the inner pair is the reference.
TEST(CodeContent, TheTemplateFillsInItemReferences) {
    const auto fnText = Items({{"氏名1", "山田 太郎"}, {"シリアル", "No.7"}, {"Email", "a@b"}});
    const struct {
        const char* pszTemplate;
        const char* pszOut;
    } cases[] = {
        {"{氏名1} <{Email}>", "山田 太郎 <a@b>"},
        {"https://example.jp/card?id={シリアル}", "https://example.jp/card?id=No.7"},
        {"{電話}", ""},
        {"{不明} {氏名1", "{不明} {氏名1"},
        {"{{氏名1}}", "{山田 太郎}"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCodeContent::FillTemplate(QString::fromUtf8(c.pszTemplate), fnText),
                  QString::fromUtf8(c.pszOut))
            << c.pszTemplate;
    // strText stays set while the form changes, which shows that the MECARD and vCard forms are
    // built from the items and not from the template.
    CCodeDesign code;
    code.eForm = ECodeForm::Text;
    code.strText = "{氏名1}";
    EXPECT_EQ(CCodeContent::Build(code, fnText), "山田 太郎");
    code.eForm = ECodeForm::MeCard;
    EXPECT_TRUE(CCodeContent::Build(code, fnText).startsWith("MECARD:N:山田,太郎;"));
    code.eForm = ECodeForm::VCard;
    EXPECT_TRUE(CCodeContent::Build(code, fnText).startsWith("BEGIN:VCARD\r\n"));
}

// Blanks around the letter are ignored, and an empty or unknown level falls back to M instead of
// failing. The second loop ties the parser to CodeLevelName, so a level that is written can be
// read back.
TEST(CodeContent, LevelsReadInAnyCaseAndDefaultToM) {
    const struct {
        const char* pszIn;
        ECodeLevel eLevel;
    } cases[] = {{"L", ECodeLevel::L}, {"q", ECodeLevel::Q}, {" H ", ECodeLevel::H},
                 {"M", ECodeLevel::M}, {"", ECodeLevel::M},  {"X", ECodeLevel::M}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseCodeLevel(c.pszIn), c.eLevel) << c.pszIn;
    for (const ECodeLevel e : {ECodeLevel::L, ECodeLevel::M, ECodeLevel::Q, ECodeLevel::H})
        EXPECT_EQ(ParseCodeLevel(CodeLevelName(e)), e);
}

// The keys pile up in one profile, and each ReadAppDesign call reads it afresh. Only a known form
// in QR makes a code; the other QR keys merely shape it.
TEST(DesignReader, TheQrKeysMakeTheTitlesCode) {
    CTempProfile profile;
    EXPECT_TRUE(ReadAppDesign().title.codes.empty()) << "no QR key: no code";
    profile.Set("Default", "QR", "");
    EXPECT_TRUE(ReadAppDesign().title.codes.empty()) << "an empty QR key: no code";
    profile.Set("Default", "QR", "バーコード");
    EXPECT_TRUE(ReadAppDesign().title.codes.empty()) << "an unknown form: no code";

    profile.Set("Default", "QR", "vCard");
    const CCardDesign design = ReadAppDesign();
    ASSERT_EQ(design.title.codes.size(), 1u);
    // The reference points into design, so design has to stay alive and unchanged while code is
    // used.
    const CCodeDesign& code = design.title.codes[0];
    EXPECT_EQ(code.eForm, ECodeForm::VCard);
    EXPECT_EQ(code.nX, 0);
    EXPECT_EQ(code.nY, 0);
    EXPECT_EQ(code.nSize, 80) << "the default side";
    EXPECT_EQ(code.eLevel, ECodeLevel::M) << "the default level";

    profile.Set("Default", "QR", "text");
    profile.Set("Default", "QRText", "{氏名1}");
    profile.Set("Default", "QRxpos", "250");
    // Reading stops at the first character that is no digit, so "120x" counts as 120.
    profile.Set("Default", "QRypos", "120x");
    profile.Set("Default", "QRSize", "90");
    profile.Set("Default", "QRLevel", "H");
    // The second column's title reads the QR keys of its own section, so B's MECARD must not
    // disturb the text code of Default.
    profile.Set("Option", "CurTitle2", "B");
    profile.Set("B", "QR", "MECARD");
    const CCardDesign design2 = ReadAppDesign();
    ASSERT_EQ(design2.title.codes.size(), 1u);
    EXPECT_EQ(design2.title.codes[0],
              (CCodeDesign{ECodeForm::Text, "{氏名1}", 250, 120, 90, ECodeLevel::H}));
    ASSERT_EQ(design2.title2.codes.size(), 1u);
    EXPECT_EQ(design2.title2.codes[0].eForm, ECodeForm::MeCard);
}
