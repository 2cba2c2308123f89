// The colour text form: read as strtoul(text, NULL, 0) with a 32-bit unsigned long (checked
// against glibc's strtoul, whose long is wider: past 32 bits the form saturates), and every
// colour written reads back.
#include "FuzzCommon.h"
#include "settings/ColorProfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    FuzzInitApp(false);
    const QByteArray bytes(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    const COLORREF color = CColorProfile::ParseColor(QString::fromUtf8(bytes));

    // The text up to its first NUL, as C sees it.
    const QByteArray c(bytes.constData(),
                       qsizetype(strnlen(bytes.constData(), size_t(bytes.size()))));
    const char* p = c.constData();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool bNegative = *p == '-';
    errno = 0;
    const unsigned long nValue = std::strtoul(c.constData(), nullptr, 0);
    const bool bRange = errno == ERANGE;
    const unsigned long nMagnitude = bNegative ? 0ul - nValue : nValue;
    const COLORREF want = bRange || nMagnitude > 0xFFFFFFFFul ? 0xFFFFFFFFu : COLORREF(nValue);
    FuzzCheck(color == want, "the colour differs from strtoul's",
              FuzzEscape(bytes) +
                  QStringLiteral("\nParseColor %1, expected %2").arg(color).arg(want));

    COLORREF any = 0;
    std::memcpy(&any, bytes.constData(), std::min<size_t>(sizeof(any), nSize));
    FuzzCheck(CColorProfile::ParseColor(CColorProfile::FormatColor(any)) == any,
              "a written colour reads back otherwise", QString::number(any));
    return 0;
}
