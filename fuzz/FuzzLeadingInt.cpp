// The leading-decimal-integer rule, against strtoll on the same text: blanks and tabs (only)
// skipped, one sign, the digits, saturated to 16 bits. Bytes, Latin-1, Shift-JIS and UTF-8
// readings of the same bytes agree: no double-byte character holds an ASCII digit.
#include "FuzzCommon.h"
#include "settings/Cp932.h"
#include "settings/LeadingInt.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    FuzzInitApp(false);
    const QByteArray bytes(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    const int nBytes = LeadingDecimalInt(bytes);

    const QByteArray c(bytes.constData(),
                       qsizetype(strnlen(bytes.constData(), size_t(bytes.size()))));
    const char* p = c.constData();
    while (*p == ' ' || *p == '\t')
        ++p;
    long long nWant = 0;
    // strtoll would also skip other white space, and white space after a sign ends the number.
    if (!(*p >= '\n' && *p <= '\r')) {
        errno = 0;
        nWant = std::strtoll(p, nullptr, 10);
        nWant = std::clamp<long long>(nWant, -32768, 32767);
    }
    const QString strDetail =
        FuzzEscape(bytes) + QStringLiteral("\ngot %1, expected %2").arg(nBytes).arg(nWant);
    FuzzCheck(nBytes == nWant, "the bytes read otherwise than strtoll", strDetail);
    FuzzCheck(LeadingDecimalInt(QString::fromLatin1(bytes)) == nBytes,
              "Latin-1 text reads otherwise", strDetail);
    FuzzCheck(LeadingDecimalInt(Cp932::Decode(bytes)) == nBytes, "Shift-JIS text reads otherwise",
              strDetail);
    FuzzCheck(LeadingDecimalInt(QString::fromUtf8(bytes)) == nBytes, "UTF-8 text reads otherwise",
              strDetail);
    return 0;
}
