/*
 * Checks the conversion between QString and code page 932 bytes in both directions, mostly from
 * tables that pair a text with literal bytes. What cannot be converted becomes "?" when encoding
 * and U+FFFD when decoding, and the bool handed in turns false. Byte lengths and truncation are
 * tested on unencodable text too, since such characters still take up room in the count.
 */
#include "settings/Cp932.h"

#include "ProfileTestUtil.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CRoundTrip {
    const char16_t* pszText;
    QByteArray bytes;
};

TEST(SettingsCp932, EncodesAndDecodesTheWindowsVariant) {
    const CRoundTrip cases[] = {
        {u"A", Bytes("A")},
        {u"\\", Bytes("\x5C")},
        {u"~", Bytes("\x7E")},
        {u"ア", Bytes("\x83\x41")},
        {u"ヂ", Bytes("\x83\x61")},
        {u"ゾ", Bytes("\x83\x5D")},
        {u"①", Bytes("\x87\x40")},
        {u"㈱", Bytes("\x87\x8A")},
        {u"～", Bytes("\x81\x60")},
        {u"－", Bytes("\x81\x7C")},
        {u"∥", Bytes("\x81\x61")},
        {u"￢", Bytes("\x81\xCA")},
        {u"ｱ", Bytes("\xB1")},
        {u"髙", Bytes("\xFB\xFC")},
        {u"氏名1", Bytes("\x8E\x81\x96\xBC\x31")},
        {u"\uE000", Bytes("\xF0\x40")}, // user-defined area
    };
    for (const CRoundTrip& c : cases) {
        const QString str = QString::fromUtf16(c.pszText);
        SCOPED_TRACE(str.toStdString());
        // Starts out false, so that an Encode that never sets it fails the check.
        bool bOk = false;
        EXPECT_EQ(Cp932::Encode(str, &bOk), c.bytes);
        EXPECT_TRUE(bOk);
        EXPECT_EQ(Cp932::Decode(c.bytes, &bOk), str);
        EXPECT_TRUE(bOk);
        EXPECT_TRUE(Cp932::CanEncode(str));
        // For encodable text the length is the exact encoded size: "氏名1" is 2 + 2 + 1 = 5 bytes.
        EXPECT_EQ(Cp932::ByteLength(str), c.bytes.size());
    }
}

struct CUnencodable {
    const char16_t* pszText;
    // Two bytes for each UTF-16 unit: the emoji is a surrogate pair and so counts 4, although
    // Encode puts a single "?" for it.
    int nByteLength;
};

TEST(SettingsCp932, CharactersThatDoNotComeBackAreNotEncodable) {
    const CUnencodable cases[] = {
        {u"¥", 2},      // iconv writes 0x5C, which reads as a backslash
        {u"‾", 2},      // 0x7E, a tilde
        {u"〜", 2},     // 0x8160, which reads as U+FF5E
        {u"—", 2},      // 0x815C, which reads as U+2015
        {u"€", 2},      // not in the code page at all
        {u"한", 2},     // Hangul
        {u"😀", 4},      // outside the basic plane
        {u"\xD800", 2}, // a lone surrogate
    };
    for (const CUnencodable& c : cases) {
        const QString str = QString::fromUtf16(c.pszText);
        SCOPED_TRACE(str.toStdString());
        bool bOk = true;
        // The letters on both sides show that one character becomes one "?" and that its
        // neighbours survive.
        EXPECT_EQ(Cp932::Encode(u'a' + str + u'b', &bOk), QByteArray("a?b"));
        EXPECT_FALSE(bOk);
        EXPECT_FALSE(Cp932::CanEncode(str));
        // One such character is enough to make a whole string unencodable.
        EXPECT_FALSE(Cp932::CanEncode(u"ア"_s + str));
        EXPECT_EQ(Cp932::ByteLength(str), c.nByteLength);
    }
}

struct CBadBytes {
    QByteArray bytes;
    const char16_t* pszExpected;
};

TEST(SettingsCp932, InvalidBytesDecodeToReplacementCharacters) {
    // 85 40 has a possible trail byte, so both bytes go into one U+FFFD. In 81 7F the second byte
    // cannot be a trail byte: only the lead is replaced, 7F is read as a character of its own, and
    // the pair 83 41 after it is still in step.
    const CBadBytes cases[] = {
        {Bytes("\x80"), u"\uFFFD"},
        {Bytes("\xA0"), u"\uFFFD"},
        {Bytes("A\xFF"
               "B"),
         u"A\uFFFDB"},
        {Bytes("\x85\x40"), u"\uFFFD"}, // unassigned pair: one character
        {Bytes("\x83"), u"\uFFFD"},     // lead byte cut off at the end
        {Bytes("\x83\n"), u"\uFFFD\n"}, // no trail byte
        {Bytes("\x83\x41\x81\x7F\x83\x41"), u"ア\uFFFD\u007Fア"},
        {Bytes("\xFD\xFE\xFF"), u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const CBadBytes& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        bool bOk = true;
        EXPECT_EQ(Cp932::Decode(c.bytes, &bOk), QString::fromUtf16(c.pszExpected));
        EXPECT_FALSE(bOk);
    }
}

TEST(SettingsCp932, RandomBytesNeverCrash) {
    QByteArray bytes(1 << 20, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. It must not be
    // 0, which the shifts and XORs below would never leave.
    quint32 nState = 12345;
    for (char& c : bytes) {
        nState ^= nState << 13;
        nState ^= nState >> 17;
        nState ^= nState << 5;
        c = char(nState);
    }
    bool bOk = true;
    const QString str = Cp932::Decode(bytes, &bOk);
    EXPECT_FALSE(bOk);
    // A character takes one or two bytes and gives one UTF-16 unit, so the text has between half
    // as many units as there were bytes and just as many.
    EXPECT_GT(str.size(), bytes.size() / 2);
    EXPECT_LE(str.size(), bytes.size());
    EXPECT_TRUE(str.contains(QChar::ReplacementCharacter));
}

struct CTruncate {
    const char16_t* pszText;
    // Counted in bytes, not characters; a negative limit acts like 0.
    int nMax;
    const char16_t* pszExpected;
};

TEST(SettingsCp932, TruncateCutsAtACharacterBoundary) {
    // "aアb" takes 1 + 2 + 1 bytes: a limit of 2 would split ア and leaves "a", a limit of 3 gives
    // "aア". The emoji counts 4, so a limit of 3 leaves nothing of "😀a".
    const CTruncate cases[] = {
        {u"アイウ", 6, u"アイウ"}, {u"アイウ", 5, u"アイ"}, {u"アイウ", 4, u"アイ"},
        {u"aアb", 2, u"a"},        {u"aアb", 3, u"aア"},    {u"ｱｲｳ", 2, u"ｱｲ"},
        {u"¥¥", 3, u"¥"},          {u"😀a", 3, u""},         {u"😀a", 5, u"😀a"},
        {u"abc", 0, u""},          {u"abc", -1, u""},       {u"", 5, u""},
    };
    for (const CTruncate& c : cases) {
        const QString str = QString::fromUtf16(c.pszText);
        SCOPED_TRACE(str.toStdString() + " " + std::to_string(c.nMax));
        EXPECT_EQ(Cp932::Truncate(str, c.nMax), QString::fromUtf16(c.pszExpected));
    }
}

TEST(SettingsCp932, LeadBytes) {
    for (int c = 0; c < 256; ++c) {
        // The gap from A0 to DF holds the one-byte katakana, such as B1 for ｱ.
        const bool bLead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(Cp932::IsLeadByte(static_cast<unsigned char>(c)), bLead) << c;
    }
}

} // namespace
