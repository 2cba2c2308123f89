#include "Cp932.h"

#include <QHash>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE";
constexpr const char* kUtf32 = "UTF-32LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
constexpr const char* kUtf32 = "UTF-32BE";
#endif

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// iconv_open costs far more than a conversion and reads run hundreds of times per paint, so the
// descriptors live as long as the thread. iconv_t is not shareable between threads.
class CConverters {
public:
    CConverters()
        : m_cdEncode(iconv_open("CP932", kUtf32)), m_cdDecode(iconv_open(kUtf16, "CP932")) {}
    ~CConverters() {
        if (m_cdEncode != kNoConverter)
            iconv_close(m_cdEncode);
        if (m_cdDecode != kNoConverter)
            iconv_close(m_cdDecode);
    }
    CConverters(const CConverters&) = delete;
    CConverters& operator=(const CConverters&) = delete;

    QString Decode(const char* pData, qsizetype nSize, bool* pOk);
    // The CP932 bytes of one code point, or an empty array when it does not round-trip.
    const QByteArray& EncodeChar(char32_t cp);

private:
    QByteArray EncodeUncached(char32_t cp);

    iconv_t m_cdEncode;
    iconv_t m_cdDecode;
    // Text repeats the same few hundred characters; remembering them avoids two iconv calls each.
    QHash<char32_t, QByteArray> m_mapEncoded;
};

thread_local CConverters t_converters;

QString CConverters::Decode(const char* pData, qsizetype nSize, bool* pOk) {
    bool bOk = true;
    QString str;
    if (m_cdDecode == kNoConverter) {
        // Without the converter only ASCII can be trusted.
        str.reserve(nSize);
        for (qsizetype i = 0; i < nSize; ++i) {
            const unsigned char c = static_cast<unsigned char>(pData[i]);
            if (c < 0x80) {
                str.append(QChar(c));
            } else {
                str.append(QChar::ReplacementCharacter);
                bOk = false;
            }
        }
        if (pOk)
            *pOk = bOk;
        return str;
    }

    // One CP932 byte or pair never yields more than one UTF-16 unit.
    str.resize(nSize);
    iconv(m_cdDecode, nullptr, nullptr, nullptr, nullptr);
    char* pIn = const_cast<char*>(pData);
    size_t nIn = size_t(nSize);
    char* pOutStart = reinterpret_cast<char*>(str.data());
    char* pOut = pOutStart;
    size_t nOut = size_t(nSize) * 2;
    while (nIn > 0) {
        if (iconv(m_cdDecode, &pIn, &nIn, &pOut, &nOut) != size_t(-1))
            break;
        if (errno == E2BIG) // cannot happen by the bound above; stop rather than loop
            break;
        // EILSEQ or EINVAL: an unassigned or cut-off character. A lead byte with a plausible trail
        // byte is one unassigned character; anything else is one bad byte.
        bOk = false;
        const unsigned char c = static_cast<unsigned char>(*pIn);
        size_t nSkip = 1;
        if (Cp932::IsLeadByte(c) && nIn >= 2) {
            const unsigned char t = static_cast<unsigned char>(pIn[1]);
            if (t >= 0x40 && t <= 0xFC && t != 0x7F)
                nSkip = 2;
        }
        pIn += nSkip;
        nIn -= nSkip;
        if (nOut < 2)
            break;
        const char16_t r = 0xFFFD; // host order, as the output encoding was chosen
        memcpy(pOut, &r, 2);
        pOut += 2;
        nOut -= 2;
        iconv(m_cdDecode, nullptr, nullptr, nullptr, nullptr);
    }
    str.resize((pOut - pOutStart) / 2);
    if (pOk)
        *pOk = bOk;
    return str;
}

QByteArray CConverters::EncodeUncached(char32_t cp) {
    if (m_cdEncode == kNoConverter)
        return {};
    char32_t in = cp;
    char* pIn = reinterpret_cast<char*>(&in);
    size_t nIn = sizeof(in);
    char out[8];
    char* pOut = out;
    size_t nOut = sizeof(out);
    iconv(m_cdEncode, nullptr, nullptr, nullptr, nullptr);
    if (iconv(m_cdEncode, &pIn, &nIn, &pOut, &nOut) == size_t(-1) || nIn != 0) {
        iconv(m_cdEncode, nullptr, nullptr, nullptr, nullptr);
        return {};
    }
    const qsizetype nLen = pOut - out;
    if (nLen <= 0)
        return {};
    // Some characters map one way only (U+00A5 becomes 0x5C, which reads as a backslash).
    bool bOk = false;
    const QString strBack = Decode(out, nLen, &bOk);
    if (!bOk || strBack.size() != 1 || char32_t(strBack.at(0).unicode()) != cp)
        return {};
    return QByteArray(out, nLen);
}

const QByteArray& CConverters::EncodeChar(char32_t cp) {
    auto it = m_mapEncoded.constFind(cp);
    if (it != m_mapEncoded.constEnd())
        return *it;
    if (m_mapEncoded.size() >= 16384) // bound the memory that unusual text can take
        m_mapEncoded.clear();
    return *m_mapEncoded.insert(cp, EncodeUncached(cp));
}

// Walks the code points of a text; a lone surrogate comes through as itself and never encodes.
template <typename F> void ForEachCodePoint(const QString& str, F fn) {
    const qsizetype n = str.size();
    const QChar* p = str.constData();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = p[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            if (!fn(QChar::surrogateToUcs4(u, p[i + 1].unicode()), i, 2))
                return;
            i += 2;
        } else {
            if (!fn(char32_t(u), i, 1))
                return;
            i += 1;
        }
    }
}

// CP932 bytes of one code point, empty when it does not round-trip.
QByteArray EncodedChar(char32_t cp) {
    if (cp < 0x80)
        return QByteArray(1, char(cp));
    if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return t_converters.EncodeChar(cp);
}

int CharByteLength(char32_t cp, qsizetype nUnits) {
    if (cp < 0x80)
        return 1;
    const qsizetype n = EncodedChar(cp).size();
    if (n > 0)
        return int(n);
    return nUnits == 2 ? 4 : 2;
}

// Which bytes and byte pairs the decoder takes as characters, asked of it once: a check of a
// whole file then costs a table look-up per byte instead of a conversion per line.
class CValidity {
public:
    CValidity() : m_vPairs(size_t(0x80) * 256, 0) {
        for (int c = 0x80; c <= 0xFF; ++c) {
            const char one[1] = {char(c)};
            bool bOk = false;
            if (!Cp932::IsLeadByte(static_cast<unsigned char>(c))) {
                Cp932::Decode(QByteArray::fromRawData(one, 1), &bOk);
                m_bSingle[c - 0x80] = bOk;
                continue;
            }
            for (int t = 0; t <= 0xFF; ++t) {
                const char two[2] = {char(c), char(t)};
                const QString str = Cp932::Decode(QByteArray::fromRawData(two, 2), &bOk);
                m_vPairs[size_t(c - 0x80) * 256 + size_t(t)] = bOk && str.size() == 1 ? 1 : 0;
            }
        }
    }
    bool IsValid(const unsigned char* p, qsizetype n) const {
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            if (c < 0x80)
                continue;
            if (!Cp932::IsLeadByte(c)) {
                if (!m_bSingle[c - 0x80])
                    return false;
                continue;
            }
            if (i + 1 == n || !m_vPairs[size_t(c - 0x80) * 256 + p[i + 1]])
                return false;
            ++i;
        }
        return true;
    }

private:
    bool m_bSingle[0x80] = {};
    std::vector<quint8> m_vPairs; // bytes rather than bits: a look-up for every byte of a file
};

} // namespace

namespace Cp932 {

QByteArray Encode(const QString& str, bool* pOk) {
    bool bOk = true;
    QByteArray bytes;
    bytes.reserve(str.size() * 2);
    ForEachCodePoint(str, [&](char32_t cp, qsizetype, qsizetype) {
        if (cp < 0x80) {
            bytes.append(char(cp));
            return true;
        }
        const QByteArray enc = EncodedChar(cp);
        if (enc.isEmpty()) {
            bytes.append('?');
            bOk = false;
        } else {
            bytes.append(enc);
        }
        return true;
    });
    if (pOk)
        *pOk = bOk;
    return bytes;
}

QString Decode(const QByteArray& bytes, bool* pOk) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    if (i == n) {
        if (pOk)
            *pOk = true;
        return QString::fromLatin1(bytes);
    }
    return t_converters.Decode(p, n, pOk);
}

bool IsValid(const char* p, qsizetype n) {
    static const CValidity s_validity;
    return s_validity.IsValid(reinterpret_cast<const unsigned char*>(p), n);
}

bool CanEncode(const QString& str) {
    bool bOk = true;
    ForEachCodePoint(str, [&](char32_t cp, qsizetype, qsizetype) {
        if (cp >= 0x80 && EncodedChar(cp).isEmpty())
            bOk = false;
        return bOk;
    });
    return bOk;
}

int ByteLength(const QString& str) {
    int nBytes = 0;
    ForEachCodePoint(str, [&](char32_t cp, qsizetype, qsizetype nUnits) {
        nBytes += CharByteLength(cp, nUnits);
        return true;
    });
    return nBytes;
}

QString Truncate(const QString& str, int nMaxBytes) {
    if (nMaxBytes <= 0)
        return QString();
    int nBytes = 0;
    qsizetype nCut = str.size();
    ForEachCodePoint(str, [&](char32_t cp, qsizetype i, qsizetype nUnits) {
        nBytes += CharByteLength(cp, nUnits);
        if (nBytes > nMaxBytes) {
            nCut = i;
            return false;
        }
        return true;
    });
    return nCut == str.size() ? str : str.left(nCut);
}

} // namespace Cp932
