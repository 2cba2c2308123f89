/*
 * Converts lengths between the stored unit and the shown one in 64-bit integers, rounding to the
 * nearest. Read turns typed text into a stored number, and StoredText and ShownText use it to
 * carry whole texts across, handing on unchanged what does not read.
 */
#include "settings/LengthUnit.h"

#include <algorithm>
#include <limits>

namespace {

// Hundredths of a centimetre in an inch's hundredth: 2.54, as 254 / 100.
constexpr qint64 kCentiPerInch = 254;

// n / d to the nearest, halves away from zero; d > 0.
qint64 DivideRounded(qint64 n, qint64 d) {
    // Half the divisor is added before the division, doubled throughout to stay in integers.
    // Division truncates towards zero, so a negative n is mirrored first. 100 hundredths of a
    // centimetre give (20000 + 254) / 508 = 39.
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// A typed digit's value, full-width ones too; -1 for anything else.
int DigitValue(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'０' && c <= u'９')
        return c - u'０';
    return -1;
}

bool IsBlank(QChar ch) {
    return ch == u' ' || ch == u'\t' || ch == u'　';
}

} // namespace

qint64 CLengthUnit::CentiToStored(qint64 nCenti) {
    return DivideRounded(nCenti * 100, kCentiPerInch);
}

qint64 CLengthUnit::StoredToCenti(qint64 nStored) {
    return DivideRounded(nStored * kCentiPerInch, 100);
}

qint64 CLengthUnit::ToShown(int nStored) const {
    return m_bCenti ? StoredToCenti(nStored) : nStored;
}

int CLengthUnit::ToStored(qint64 nShown) const {
    const qint64 n = m_bCenti ? CentiToStored(nShown) : nShown;
    // Clamped while still 64-bit, because narrowing first would wrap a large number into a
    // plausible one.
    return int(
        std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString CLengthUnit::Show(int nStored) const {
    return QString::number(ToShown(nStored));
}

CLengthUnit::ERead CLengthUnit::Read(const QString& strTyped, int* pnStored, bool* pbExact) const {
    qsizetype nBegin = 0;
    qsizetype nEnd = strTyped.size();
    while (nBegin < nEnd && IsBlank(strTyped[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsBlank(strTyped[nEnd - 1]))
        --nEnd;
    if (nBegin == nEnd)
        return ERead::Empty;
    bool bNegative = false;
    const QChar chSign = strTyped[nBegin];
    if (chSign == u'-' || chSign == u'－' || chSign == u'+' || chSign == u'＋') {
        bNegative = chSign == u'-' || chSign == u'－';
        ++nBegin;
    }
    if (nBegin == nEnd)
        return ERead::NotANumber;
    qint64 nShown = 0;
    bool bTooLarge = false;
    for (qsizetype i = nBegin; i < nEnd; ++i) {
        const int nDigit = DigitValue(strTyped[i]);
        if (nDigit < 0)
            return ERead::NotANumber;
        // Read on to the end, so that a letter after many digits still counts as one.
        if (nShown > kMaxStored * 10LL)
            bTooLarge = true;
        else
            nShown = nShown * 10 + nDigit;
    }
    if (bNegative)
        nShown = -nShown;
    // The limit below applies to the stored number, not the typed one: in centimetres 83229
    // becomes 32767 and is taken, 83230 becomes 32768 and is too large.
    qint64 nStored = m_bCenti ? CentiToStored(nShown) : nShown;
    // A negative length stays negative, so that the checks that refuse one see it.
    if (nShown < 0 && nStored == 0)
        nStored = -1;
    if (bTooLarge || nStored > kMaxStored || nStored < -kMaxStored)
        return ERead::TooLarge;
    *pnStored = int(nStored);
    // Rounding can lose the typed number: 100 in centimetres is stored as 39, which shows as 99,
    // so it is not exact.
    if (pbExact)
        *pbExact = ToShown(int(nStored)) == nShown;
    return ERead::Ok;
}

bool CLengthUnit::IsUnfinished(const QString& strTyped) {
    QString str;
    for (const QChar ch : strTyped) {
        if (!IsBlank(ch))
            str += ch;
    }
    return str.isEmpty() || str == u"-" || str == u"－" || str == u"+" || str == u"＋";
}

QString CLengthUnit::StoredText(const QString& strTyped) const {
    int nStored = 0;
    return m_bCenti && Read(strTyped, &nStored) == ERead::Ok ? QString::number(nStored) : strTyped;
}

QString CLengthUnit::ShownText(const QString& strStored) const {
    // The stored text is read by a default CLengthUnit, as inches, and just the result is shown in
    // this unit.
    int nStored = 0;
    return m_bCenti && CLengthUnit().Read(strStored, &nStored) == ERead::Ok ? Show(nStored)
                                                                            : strStored;
}

QString CLengthUnit::Millimetres(int nStored) {
    // Hundredths of a millimetre: 0.254 mm each.
    const qint64 n = DivideRounded(qint64(nStored) * 254, 10);
    // The sign is written apart from the digits: -3 gives -76, whose whole part is 0 and would
    // lose the minus of "-0.76".
    const qint64 nAbs = n < 0 ? -n : n;
    return QStringLiteral("%1%2.%3")
        .arg(n < 0 ? QStringLiteral("-") : QString())
        .arg(nAbs / 100)
        .arg(nAbs % 100, 2, 10, QLatin1Char('0'));
}
