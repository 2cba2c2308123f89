/*
 * Checks that LeadingDecimalInt reads the number at the start of a text, clamped to -32768 to
 * 32767, and gives the same for a QString and its UTF-8 bytes.
 */
#include "settings/LeadingInt.h"

#include <gtest/gtest.h>

namespace {

struct CCase {
    const char16_t* pszText;
    int nExpected;
};

TEST(SettingsLeadingInt, ReadsTheLeadingDecimalInteger) {
    // Spaces and tabs in front are skipped, line breaks are not. Too large a number is clamped and
    // does not wrap: 65536 gives 32767, not 0.
    const CCase cases[] = {
        {u"12mm", 12},
        {u"", 0},
        {u"abc", 0},
        {u"-5", -5},
        {u"+7", 7},
        {u"  \t 42", 42},
        {u"- 5", 0},
        {u"--5", 0},
        {u"+-5", 0},
        {u"1 000", 1},
        {u"\n5", 0},
        {u"\r5", 0},
        {u"００１", 0},
        {u"0x10", 0},
        {u"007", 7},
        {u"-0", 0},
        {u"32767", 32767},
        {u"32768", 32767},
        {u"-32768", -32768},
        {u"-32769", -32768},
        {u"99999999999999999999", 32767},
        {u"-99999999999999999999", -32768},
        {u"65536", 32767},
        {u"3.9", 3},
    };
    for (const CCase& c : cases) {
        const QString str = QString::fromUtf16(c.pszText);
        SCOPED_TRACE(str.toStdString());
        EXPECT_EQ(LeadingDecimalInt(str), c.nExpected);
        EXPECT_EQ(LeadingDecimalInt(str.toUtf8()), c.nExpected);
    }
}

TEST(SettingsLeadingInt, AMegabyteOfDigitsSaturates) {
    // Far more digits than any integer type holds, so the clamping cannot wait until the last one.
    const QByteArray digits(1 << 20, '9');
    EXPECT_EQ(LeadingDecimalInt(digits), 32767);
    EXPECT_EQ(LeadingDecimalInt("-" + digits), -32768);
    // Leading zeros do not count towards the limit.
    EXPECT_EQ(LeadingDecimalInt(QString::fromLatin1(QByteArray(1 << 20, '0') + "123")), 123);
}

} // namespace
