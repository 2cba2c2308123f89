// One write as an edit of the file's bytes, without a file system: what changes, what stays, and
// what is refused.
#include "settings/ProfileText.h"

#include "ProfileTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using F = CWriteFailure;

// Loads the bytes into a fresh parse and composes one write on it. The result carries the complete
// new file in bytes, or a reason in eRefusal with bytes left empty.
CProfileEdit Edit(const QByteArray& bytes, const QString& strSection, const QString& strKey,
                  const QString& strValue) {
    CProfileText text;
    text.Load(bytes);
    return ComposeProfileEdit(text, strSection, strKey, strValue);
}

TEST(SettingsProfileEdit, EachShapeOfAWrite) {
    // Each row gives a whole file before and after the write. In "value in place" all that follows
    // the '=' is replaced, so "k = old ; x" becomes "k =new": the blank before the '=' stays, the
    // one after it and the "; x" go.
    const struct {
        const char* pszName;
        QByteArray before;
        // Names are matched after trimming and ASCII folding, and by character, not by code: 髙
        // finds a header stored as EE E0. The header keeps the bytes it had.
        const char* pszSection;
        const char* pszKey;
        // A value with blanks or quotes at both ends gets one more pair of quotes around it, so
        // that reading, which takes one pair off, gives back the same text.
        const char* pszValue;
        // Added lines use the file's own ending. In the row with the stray CR, a bare LF would
        // merge with that CR into one line ending, so that line is closed with CR LF while the new
        // line still ends in LF.
        QByteArray after;
    } kCases[] = {
        {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"value in place", "; c\r\n[S]\r\nk = old ; x\r\nj=2\r\n", "S", "k", "new",
         "; c\r\n[S]\r\nk =new\r\nj=2\r\n"},
        {"after the last key", "[S]\r\na=1\r\n\r\n[T]\r\n", "s", "b", "2",
         "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\n"},
        {"new section at the end", "[S]\na=1\n", "T", "k", "v", "[S]\na=1\n[T]\nk=v\n"},
        {"an unended last line gets the file's ending", "[S]\r\na=1", "S", "b", "2",
         "[S]\r\na=1\r\nb=2\r\n"},
        {"a CR ending the last line's text stays text", "[S]\na=1\r", "S", "b", "2",
         "[S]\na=1\r\r\nb=2\n"},
        {"blanks are quoted", "[S]\r\n", "S", "k", " a ", "[S]\r\nk=\" a \"\r\n"},
        {"quotes at both ends are quoted", "[S]\r\n", "S", "k", "\"q\"", "[S]\r\nk=\"\"q\"\"\r\n"},
        {"names trimmed, case of ASCII ignored", "[Sec]\r\nKey=1\r\n", " sec ", "\tkEY ", "2",
         "[Sec]\r\nKey=2\r\n"},
        {"the other code of a kanji is the same name", "[\xEE\xE0]\r\nk=1\r\n", "髙", "k", "2",
         "[\xEE\xE0]\r\nk=2\r\n"},
        {"a repeated section is never written", "[S]\r\na=1\r\n[S]\r\nb=1\r\n", "S", "b", "2",
         "[S]\r\na=1\r\nb=2\r\n[S]\r\nb=1\r\n"},
        {"a character CP932 lacks makes the file UTF-8", "[S]\r\nk=\x82\xA0\r\n", "S", "j", "𠮷",
         "\xEF\xBB\xBF[S]\r\nk=\xE3\x81\x82\r\nj=\xF0\xA0\xAE\xB7\r\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CProfileEdit edit = Edit(c.before, QString::fromUtf8(c.pszSection),
                                       QString::fromUtf8(c.pszKey), QString::fromUtf8(c.pszValue));
        EXPECT_EQ(edit.eRefusal, F::None) << edit.pszWhy;
        // Comparing the whole file also catches a change to lines the write had no business with.
        EXPECT_EQ(edit.bytes, c.after);
    }
}

TEST(SettingsProfileEdit, WhatCannotReadBackIsRefused) {
    const struct {
        const char* pszName;
        QByteArray before;
        // These are QString and not C strings as above, because a NUL inside a key and half a
        // surrogate pair would not survive the way through a C string of UTF-8.
        QString strSection;
        // A key must read back as the same key. "a=b" with value v would be read as key a with
        // value "b=v", "[k" as a section header and ";k" as a comment, and a single blank is
        // trimmed to nothing.
        QString strKey;
        QString strValue;
        F::EKind eRefusal;
    } kCases[] = {
        {"line break in the value", "", "S", "k", "a\r\nb", F::LineBreak},
        {"line break in the section", "", "S\nT", "k", "v", F::LineBreak},
        {"NUL in the key", "", "S", QString("k") + QChar(0), "v", F::LineBreak},
        {"empty key", "", "S", " ", "v", F::BadKey},
        {"'=' in the key", "", "S", "a=b", "v", F::BadKey},
        {"key like a section", "", "S", "[k", "v", F::BadKey},
        {"key like a comment", "", "S", ";k", "v", F::BadKey},
        {"half a surrogate pair", "", "S", "k", QString(QChar(0xD842)), F::LoneSurrogate},
        {"UTF-16", Bytes("\xFF\xFE[\0S\0]\0"), "S", "k", "v", F::UnknownEncoding},
        {"Shift-JIS behind a UTF-8 mark", "\xEF\xBB\xBF[\x96\xBC]\r\n", "S", "k", "v",
         F::MarkedUtf8ButShiftJis},
        {"UTF-8 needed, and a junk line would become a key", "[S]\r\n\xE3\x81\x82=1\r\n", "S", "k",
         "𠮷", F::NotConvertible},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CProfileEdit edit = Edit(c.before, c.strSection, c.strKey, c.strValue);
        EXPECT_EQ(edit.eRefusal, c.eRefusal);
        // A refused edit carries no bytes, so eRefusal has to be looked at before bytes is written
        // anywhere.
        EXPECT_TRUE(edit.bytes.isEmpty());
    }
    EXPECT_EQ(Edit("[S]\r\n\xE3\x81\x82=1\r\n", "S", "k", "𠮷").nBadLine, 2);
    // A UTF-8 file with a line of junk is still UTF-8.
    EXPECT_EQ(Edit("\xEF\xBB\xBF[\xE5\x90\x8D]\r\n\xFF\r\n", "S", "k", "v").eRefusal, F::None);
}

} // namespace

namespace {

// What a parse says about the file: every entry's places and every section's.
std::string Shape(const CProfileText& text) {
    std::vector<std::string> parts;
    for (const CProfileText::CEntry& entry : text.Entries()) {
        const CProfileText::CValueRange value = text.Value(entry);
        // The folded name is written in hex, since its bytes need not be printable text.
        parts.push_back(text.FoldedEntryName(entry).toHex().toStdString() + ":" +
                        std::to_string(entry.nKeyStart) + "," + std::to_string(entry.nRawStart) +
                        "," + std::to_string(entry.nRawEnd) + "," + std::to_string(value.nStart) +
                        "," + std::to_string(value.nLen) + "=" +
                        text.WholeText(entry).toStdString());
    }
    // Sorted, so that the comparison does not depend on the order in which Entries() hands them
    // out. The sections below are not sorted: their order counts.
    std::sort(parts.begin(), parts.end());
    std::string str;
    for (const std::string& part : parts)
        str += part + "\n";
    for (const CProfileText::CSection& section : text.m_vSections)
        str += "section " + std::to_string(section.nHeaderAt) + "," +
               std::to_string(section.nInsertAt) + (section.bNeedsNewline ? " unended" : "") + "\n";
    return str;
}

// A value replaced in place moves the rest of the parse exactly as parsing the new file would.
TEST(SettingsProfileEdit, AValueEditMovesTheParseAsAFreshParse) {
    // The file mixes the hard cases: a quoted value, blanks around a value, a Shift-JIS value, a
    // second [A] and a last line without an ending.
    const QByteArray file = "; head\r\n[A]\r\nk1 = one\r\nk2=\"two\"\r\n[B]\r\nk1=\x82\xA0\r\n"
                            "k3=  three  \r\n\r\n[A]\r\nk9=shadow\r\n[C]\r\nlast=end";
    // The edits lengthen, empty, quote and shorten values. あ to あいう grows from two bytes to six in
    // CP932, so every position behind it moves by four.
    const struct {
        const char* pszSection;
        const char* pszKey;
        const char* pszValue;
    } kEdits[] = {
        {"A", "k1", "a much longer value than before"},
        {"a", "K2", ""},
        {"B", "k1", "あいう"},
        {"B", "k3", " quoted "},
        {"C", "last", "x"},
        {"A", "k1", "1"},
    };
    // Loaded once and then only moved by ApplyValueEdit, so an error in one step would carry over
    // into the steps after it.
    CProfileText text;
    text.Load(file);
    for (const auto& e : kEdits) {
        SCOPED_TRACE(std::string(e.pszSection) + " " + e.pszKey);
        const CProfileEdit edit =
            ComposeProfileEdit(text, QString::fromUtf8(e.pszSection), QString::fromUtf8(e.pszKey),
                               QString::fromUtf8(e.pszValue));
        ASSERT_EQ(edit.eRefusal, F::None);
        // nValueAt is -1 when the write is not a replacement in place, and then there is no range
        // that ApplyValueEdit could move.
        ASSERT_GE(edit.nValueAt, 0);
        // The edit was composed from the parse as it stood, so it has to be applied before the
        // next one is composed: its offsets refer to the old bytes.
        text.ApplyValueEdit(edit.bytes, edit.nValueAt, edit.nOldLen, edit.nNewLen);
        CProfileText fresh;
        fresh.Load(edit.bytes);
        EXPECT_EQ(Shape(text), Shape(fresh));
        EXPECT_EQ(text.WholeText(
                      *text.Find(QString::fromUtf8(e.pszSection), QString::fromUtf8(e.pszKey))),
                  QString::fromUtf8(e.pszValue));
    }
    // A new key is no value edit.
    EXPECT_EQ(ComposeProfileEdit(text, "C", "new", "v").nValueAt, -1);
}

} // namespace

namespace {

// A write into Shift-JIS behind a UTF-8 mark is refused only when it would change the file: the
// write that took away the file's one UTF-8 line can be made again.
TEST(SettingsProfileEdit, AWriteThatChangesNothingIsNeverRefused) {
    // Behind the UTF-8 mark only the CurTitle line holds valid UTF-8 beyond ASCII; the stray bytes
    // in the two lines after it do not.
    const QByteArray file = "\xEF\xBB\xBF[Option]\nCurTitle=\xE5\x96\xB6\nLeft\xEF\xBB=10\n\xBFH\n";
    CProfileText text;
    text.Load(file);
    // Replacing that value with plain "Zv" removes the last sign of UTF-8, so the next parse takes
    // the file for Shift-JIS behind a mark.
    const CProfileEdit first = ComposeProfileEdit(text, "Option", "CurTitle", "Zv");
    ASSERT_EQ(first.eRefusal, F::None);
    CProfileText after;
    after.Load(first.bytes);
    const CProfileEdit again = ComposeProfileEdit(after, "Option", "CurTitle", "Zv");
    EXPECT_EQ(again.eRefusal, F::None);
    // The same value again composes to the same bytes, which is why it passes, while "other" would
    // change the file and is refused.
    EXPECT_EQ(again.bytes, first.bytes);
    EXPECT_EQ(ComposeProfileEdit(after, "Option", "CurTitle", "other").eRefusal,
              F::MarkedUtf8ButShiftJis);
}

} // namespace
