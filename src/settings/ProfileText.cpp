#include "settings/ProfileText.h"

#include "settings/Cp932.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Calls fn(contentStart, contentEnd, lineEnd) for each line; the ending (LF or CRLF) lies
// between contentEnd and lineEnd. A lone CR is part of the content.
template <typename F> void ForEachLine(const QByteArray& bytes, qsizetype nStart, F fn) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype nPos = nStart;
    while (nPos < n) {
        const char* pLf = static_cast<const char*>(memchr(p + nPos, '\n', size_t(n - nPos)));
        qsizetype nContentEnd = pLf ? pLf - p : n;
        const qsizetype nLineEnd = pLf ? nContentEnd + 1 : n;
        if (pLf && nContentEnd > nPos && p[nContentEnd - 1] == '\r')
            --nContentEnd;
        fn(nPos, nContentEnd, nLineEnd);
        nPos = nLineEnd;
    }
}

bool IsValidUtf8(const unsigned char* p, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int nTrail = 0;
        char32_t cp = 0;
        char32_t cpMin = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            nTrail = 1;
            cp = c & 0x1F;
            cpMin = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nTrail = 2;
            cp = c & 0x0F;
            cpMin = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nTrail = 3;
            cp = c & 0x07;
            cpMin = 0x10000;
        } else {
            return false;
        }
        if (i + nTrail >= n)
            return false;
        for (int k = 1; k <= nTrail; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < cpMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += nTrail + 1;
    }
    return true;
}

// 398 CP932 codes (NEC row 13, the NEC-selected and the IBM extensions) decode to a character
// that another code also stands for: 髙 is EE E0 in files from NEC-era machines and FB FC as
// encoded here. Names match as the characters they decode to, so each such code folds to the
// code the character encodes to. Indexed by (lead - 0x80) * 256 + trail; 0 where the code is
// its own.
const std::vector<quint16>& DuplicateCodes() {
    static const std::vector<quint16> s_table = [] {
        std::vector<quint16> table(size_t(0x80) * 256, 0);
        for (int nLead : {0x87, 0xED, 0xEE, 0xFA}) {
            for (int nTrail = 0x40; nTrail <= 0xFC; ++nTrail) {
                if (nTrail == 0x7F)
                    continue;
                const char code[2] = {char(nLead), char(nTrail)};
                bool bOk = false;
                const QString str = Cp932::Decode(QByteArray(code, 2), &bOk);
                if (!bOk)
                    continue;
                const QByteArray canonical = Cp932::Encode(str, &bOk);
                if (bOk && canonical.size() == 2 && canonical != QByteArray(code, 2))
                    table[size_t(nLead - 0x80) * 256 + size_t(nTrail)] =
                        quint16((static_cast<unsigned char>(canonical[0]) << 8) |
                                static_cast<unsigned char>(canonical[1]));
            }
        }
        return table;
    }();
    return s_table;
}

// ASCII letters fold to lower case; the bytes of a CP932 double-byte character never do (its
// trail byte may look like an ASCII letter), but a duplicate code folds to its character's
// code. UTF-8 has no ASCII bytes inside a character. A name folds to as many bytes as it has.
void FoldInto(const char* p, qsizetype n, bool bUtf8, char* q) {
    if (p != q)
        memcpy(q, p, size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(q[i]);
        if (!bUtf8 && Cp932::IsLeadByte(c)) {
            if (i + 1 < n && (c == 0x87 || c == 0xED || c == 0xEE || c == 0xFA)) {
                const quint16 nCanonical =
                    DuplicateCodes()[size_t(c - 0x80) * 256 + static_cast<unsigned char>(q[i + 1])];
                if (nCanonical) {
                    q[i] = char(nCanonical >> 8);
                    q[i + 1] = char(nCanonical & 0xFF);
                }
            }
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            q[i] = char(c - 'A' + 'a');
    }
}

QByteArray Fold(const char* p, qsizetype n, bool bUtf8) {
    QByteArray out(p, n);
    FoldInto(out.constData(), n, bUtf8, out.data());
    return out;
}

// FNV-1a over a folded key, seeded by its section's index, and mixed so that the low bits,
// which pick the slot, depend on every byte.
quint64 KeyHash(qsizetype nSection, const char* p, qsizetype n) {
    quint64 nHash = 14695981039346656037ull ^ (quint64(nSection) * 0x9E3779B97F4A7C15ull);
    for (qsizetype i = 0; i < n; ++i) {
        nHash ^= static_cast<unsigned char>(p[i]);
        nHash *= 1099511628211ull;
    }
    nHash ^= nHash >> 29;
    nHash *= 0xBF58476D1CE4E5B9ull;
    return nHash ^ (nHash >> 32);
}

// True when a byte of the text is not ASCII; eight at a time.
bool HasHighByte(const char* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 nWord;
        memcpy(&nWord, p + i, 8);
        if (nWord & 0x8080808080808080ull)
            return true;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return true;
    }
    return false;
}

// The places of a parse are 32-bit.
constexpr qsizetype kMaxIndexed = qsizetype(0xFFFFFFFFu);

bool HasLineBreakOrNul(const QString& str) {
    for (QChar c : str) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    }
    return false;
}

bool HasLoneSurrogate(const QString& str) {
    const qsizetype n = str.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = str.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(str.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(u))
            return true;
    }
    return false;
}

// A value that reading would change (trimmed blanks, stripped quotes) goes in quotes.
bool NeedsQuotes(const QString& str) {
    if (str.isEmpty())
        return false;
    const QChar cFirst = str.front();
    const QChar cLast = str.back();
    if (cFirst == u' ' || cFirst == u'\t' || cLast == u' ' || cLast == u'\t')
        return true;
    return str.size() >= 2 && cFirst == u'"' && cLast == u'"';
}

// QString::fromUtf8 drops a byte-order mark that starts the text; in a value it is a character.
QString Utf8Text(const char* p, qsizetype n) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(p, n));
}

// The ending for a last line that has none. A CR at its end is part of its text, and an LF
// right after it would make the two one CRLF ending.
QByteArray EndingAfter(const QByteArray& bytes, qsizetype nAt, const QByteArray& nl) {
    return nAt > 0 && bytes[nAt - 1] == '\r' && nl == "\n" ? kCrLf : nl;
}

// True when a UTF-8 file's line would be read as a section header or a key, not as junk.
bool ReadsAsEntryInUtf8(const char* p, qsizetype n) {
    qsizetype s = 0;
    while (s < n && IsBlank(p[s]))
        ++s;
    if (s == n || p[s] == ';' || memchr(p + s, '\0', size_t(n - s)))
        return false;
    if (p[s] != '[' && !memchr(p + s, '=', size_t(n - s)))
        return false;
    return IsValidUtf8(reinterpret_cast<const unsigned char*>(p + s), n - s);
}

// The whole file as UTF-8 with a byte-order mark: every line that decodes is re-encoded, a line
// that does not is kept as its bytes, endings untouched. False (with the line's number from 1)
// when a kept line would then read as a section or a key: it would change what the file says.
bool ToUtf8(const QByteArray& bytes, QByteArray* pOut, qsizetype* pBadLine) {
    QByteArray out = kBom;
    out.reserve(bytes.size() * 3 / 2 + kBom.size());
    qsizetype nLine = 0;
    *pBadLine = 0;
    ForEachLine(bytes, 0, [&](qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd) {
        ++nLine;
        const QByteArray content =
            QByteArray::fromRawData(bytes.constData() + nStart, nEnd - nStart);
        bool bOk = false;
        const QString str = Cp932::Decode(content, &bOk);
        if (bOk) {
            out.append(str.toUtf8());
        } else {
            if (*pBadLine == 0 && ReadsAsEntryInUtf8(content.constData(), content.size()))
                *pBadLine = nLine;
            out.append(content);
        }
        out.append(bytes.constData() + nEnd, nLineEnd - nEnd);
    });
    *pOut = std::move(out);
    return *pBadLine == 0;
}

} // namespace

QString TrimProfileBlanks(const QString& str) {
    qsizetype nStart = 0;
    qsizetype nEnd = str.size();
    while (nStart < nEnd && (str.at(nStart) == u' ' || str.at(nStart) == u'\t'))
        ++nStart;
    while (nEnd > nStart && (str.at(nEnd - 1) == u' ' || str.at(nEnd - 1) == u'\t'))
        --nEnd;
    return str.mid(nStart, nEnd - nStart);
}

bool CProfileText::EncodeName(const QString& str, QByteArray* pOut) const {
    if (m_bUtf8) {
        *pOut = str.toUtf8();
        return true;
    }
    bool bOk = false;
    *pOut = Cp932::Encode(str, &bOk);
    return bOk;
}

QByteArray CProfileText::Encode(const QString& str) const {
    return m_bUtf8 ? str.toUtf8() : Cp932::Encode(str);
}

QByteArray CProfileText::FoldedName(const QByteArray& encoded) const {
    return Fold(encoded.constData(), encoded.size(), m_bUtf8);
}

std::optional<CProfileText::CEntry> CProfileText::Find(const QString& strSection,
                                                       const QString& strKey) const {
    QByteArray section;
    QByteArray key;
    if (m_vSlots.empty() || !EncodeName(TrimProfileBlanks(strSection), &section) ||
        !EncodeName(TrimProfileBlanks(strKey), &key))
        return std::nullopt;
    const auto it = m_mapSectionIndex.constFind(FoldedName(section));
    if (it == m_mapSectionIndex.constEnd())
        return std::nullopt;
    FoldInto(key.constData(), key.size(), m_bUtf8, key.data());
    const quint32 nAt = m_vSlots[Probe(*it, key.constData(), key.size(),
                                       KeyHash(*it, key.constData(), key.size()))];
    if (nAt == 0)
        return std::nullopt;
    return EntryAt(nAt, *it);
}

CProfileText::CEntry CProfileText::EntryAt(qsizetype nRawStart, qsizetype nSection) const {
    const char* p = m_bytes.constData();
    CEntry entry;
    entry.nRawStart = nRawStart;
    entry.nSection = nSection;
    // The line's ending as the parse found it; a lone CR is part of the line.
    const char* pLf =
        static_cast<const char*>(memchr(p + nRawStart, '\n', size_t(m_bytes.size() - nRawStart)));
    entry.nRawEnd = pLf ? pLf - p : m_bytes.size();
    if (pLf && entry.nRawEnd > nRawStart && p[entry.nRawEnd - 1] == '\r')
        --entry.nRawEnd;
    entry.nKeyStart = KeyStart(nRawStart);
    return entry;
}

qsizetype CProfileText::KeyStart(qsizetype nRawStart) const {
    const char* p = m_bytes.constData();
    qsizetype nStart = nRawStart - 1; // the '='
    while (nStart > m_nBodyStart && p[nStart - 1] != '\n')
        --nStart;
    while (IsBlank(p[nStart]))
        ++nStart;
    return nStart;
}

qsizetype CProfileText::KeyEnd(qsizetype nRawStart) const {
    const char* p = m_bytes.constData();
    const qsizetype nStart = KeyStart(nRawStart);
    qsizetype nEnd = nRawStart - 1;
    while (nEnd > nStart && IsBlank(p[nEnd - 1]))
        --nEnd;
    return nEnd;
}

qsizetype CProfileText::SectionAt(qsizetype nPos) const {
    // The last section header before the place: a key of a repeated section, which starts no
    // section of its own, is never in the index.
    const auto it = std::upper_bound(
        m_vSections.begin(), m_vSections.end(), nPos,
        [](qsizetype nAt, const CSection& section) { return nAt < section.nHeaderAt; });
    return it == m_vSections.begin() ? -1 : qsizetype(it - m_vSections.begin()) - 1;
}

size_t CProfileText::Probe(qsizetype nSection, const char* pKey, qsizetype nKeyLen,
                           quint64 nHash) const {
    const char* p = m_bytes.constData();
    const size_t nSlots = m_vSlots.size();
    // A tag of the hash in a byte of its own: most slots are told apart without a look at the
    // file, whose bytes lie far apart.
    const quint8 nTag = TagOf(nHash);
    QByteArray folded;
    for (size_t i = SlotOf(nHash);; i = i + 1 == nSlots ? 0 : i + 1) {
        const quint8 nHave = m_vTags[i];
        if (nHave == 0)
            return i;
        if (nHave != nTag)
            continue;
        const quint32 nAt = m_vSlots[i];
        const qsizetype nStart = KeyStart(nAt);
        qsizetype nEnd = qsizetype(nAt) - 1;
        while (nEnd > nStart && IsBlank(p[nEnd - 1]))
            --nEnd;
        if (nEnd - nStart != nKeyLen)
            continue;
        folded.resize(nKeyLen);
        FoldInto(p + nStart, nKeyLen, m_bUtf8, folded.data());
        if (memcmp(folded.constData(), pKey, size_t(nKeyLen)) == 0 && SectionAt(nAt) == nSection)
            return i;
    }
}

std::vector<CProfileText::CEntry> CProfileText::Entries() const {
    std::vector<CEntry> entries;
    for (const quint32 nAt : m_vSlots) {
        if (nAt != 0)
            entries.push_back(EntryAt(nAt, SectionAt(nAt)));
    }
    std::sort(entries.begin(), entries.end(),
              [](const CEntry& a, const CEntry& b) { return a.nRawStart < b.nRawStart; });
    return entries;
}

QByteArray CProfileText::FoldedEntryName(const CEntry& entry) const {
    QByteArray name;
    for (auto it = m_mapSectionIndex.constBegin(); it != m_mapSectionIndex.constEnd(); ++it) {
        if (*it == entry.nSection) {
            name = it.key();
            break;
        }
    }
    name.append('\0');
    name.append(Fold(m_bytes.constData() + entry.nKeyStart,
                     KeyEnd(entry.nRawStart) - entry.nKeyStart, m_bUtf8));
    return name;
}

CProfileText::CValueRange CProfileText::Value(const CEntry& entry) const {
    const char* p = m_bytes.constData();
    qsizetype nValStart = entry.nRawStart;
    qsizetype nValEnd = entry.nRawEnd;
    while (nValStart < nValEnd && IsBlank(p[nValStart]))
        ++nValStart;
    while (nValEnd > nValStart && IsBlank(p[nValEnd - 1]))
        --nValEnd;
    if (nValEnd - nValStart >= 2 && p[nValStart] == '"' && p[nValEnd - 1] == '"') {
        ++nValStart;
        --nValEnd;
    }
    return {nValStart, nValEnd - nValStart};
}

QString CProfileText::Text(const CEntry& entry) const {
    const CValueRange value = Value(entry);
    const char* p = m_bytes.constData() + value.nStart;
    if (m_bUtf8)
        return Cp932::Truncate(Utf8Text(p, value.nLen), kMaxProfileValueBytes);
    // Cut at a character boundary: a lead byte takes its trail byte with it.
    qsizetype nCut = 0;
    while (nCut < value.nLen) {
        const qsizetype nStep = Cp932::IsLeadByte(static_cast<unsigned char>(p[nCut])) ? 2 : 1;
        if (nCut + nStep > kMaxProfileValueBytes)
            break;
        nCut += nStep;
    }
    nCut = qMin(nCut, value.nLen);
    return Cp932::Decode(QByteArray::fromRawData(p, nCut));
}

QString CProfileText::WholeText(const CEntry& entry) const {
    const CValueRange value = Value(entry);
    const char* p = m_bytes.constData() + value.nStart;
    return m_bUtf8 ? Utf8Text(p, value.nLen)
                   : Cp932::Decode(QByteArray::fromRawData(p, value.nLen));
}

bool CProfileText::LineDecodes(qsizetype nStart, qsizetype nEnd) const {
    const char* p = m_bytes.constData();
    if (m_bUtf8)
        return IsValidUtf8(reinterpret_cast<const unsigned char*>(p + nStart), nEnd - nStart);
    return Cp932::IsValid(p + nStart, nEnd - nStart);
}

void CProfileText::ParseLine(qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd,
                             qsizetype* pCurSection) {
    const char* p = m_bytes.constData();
    qsizetype s = nStart;
    while (s < nEnd && IsBlank(p[s]))
        ++s;
    if (s == nEnd || p[s] == ';')
        return;
    const size_t nLen = size_t(nEnd - s);
    // A NUL ends a string on the platform this format comes from: junk.
    if (memchr(p + s, 0, nLen))
        return;
    // Never a trail byte: those start at 0x40.
    const char* pEq = static_cast<const char*>(memchr(p + s, '=', nLen));
    const qsizetype nEq = pEq ? pEq - p : -1;
    const bool bNonAscii = HasHighByte(p + s, nLen);
    const bool bHeader = p[s] == '[';
    if (!bHeader && nEq < 0)
        return;
    // A line that does not decode is kept as it is and never matched.
    if (bNonAscii && !LineDecodes(s, nEnd))
        return;
    if (bHeader)
        ParseHeader(s, nEnd, nLineEnd, pCurSection);
    else if (*pCurSection >= 0)
        ParseKey(s, nEq, nEnd, nLineEnd, *pCurSection);
}

// A "[name]" line: the name runs to the last ']', blanks trimmed.
void CProfileText::ParseHeader(qsizetype s, qsizetype nEnd, qsizetype nLineEnd,
                               qsizetype* pCurSection) {
    const char* p = m_bytes.constData();
    const bool bHasEnding = nLineEnd > nEnd;
    // The name runs to the last ']', which in CP932 must not be the trail byte of a character.
    qsizetype nNameEnd = nEnd;
    for (qsizetype i = s + 1; i < nEnd; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (!m_bUtf8 && Cp932::IsLeadByte(c))
            ++i;
        else if (c == ']')
            nNameEnd = i;
    }
    qsizetype nNameStart = s + 1;
    while (nNameStart < nNameEnd && IsBlank(p[nNameStart]))
        ++nNameStart;
    while (nNameEnd > nNameStart && IsBlank(p[nNameEnd - 1]))
        --nNameEnd;
    QByteArray folded = Fold(p + nNameStart, nNameEnd - nNameStart, m_bUtf8);
    if (m_mapSectionIndex.contains(folded)) {
        *pCurSection = -1; // a repeated section is never read or written
        return;
    }
    *pCurSection = qsizetype(m_vSections.size());
    m_vSections.push_back(CSection{nLineEnd, !bHasEnding, s});
    m_mapSectionIndex.insert(folded, *pCurSection);
}

// A "key=value" line of the current section.
void CProfileText::ParseKey(qsizetype s, qsizetype nEq, qsizetype nEnd, qsizetype nLineEnd,
                            qsizetype nCurSection) {
    const char* p = m_bytes.constData();
    CSection& section = m_vSections[size_t(nCurSection)];
    section.nInsertAt = nLineEnd;
    section.bNeedsNewline = nLineEnd == nEnd;

    qsizetype nKeyEnd = nEq;
    while (nKeyEnd > s && IsBlank(p[nKeyEnd - 1]))
        --nKeyEnd;
    if (nKeyEnd == s)
        return;
    // Folded on the stack: a parse makes no string per key.
    const qsizetype nKeyLen = nKeyEnd - s;
    if (nKeyLen > qsizetype(sizeof(m_pending.folded))) {
        InsertPending();
        QByteArray folded = Fold(p + s, nKeyLen, m_bUtf8);
        Insert(nCurSection, nEq, folded.constData(), nKeyLen,
               KeyHash(nCurSection, folded.constData(), nKeyLen));
        return;
    }
    CPendingKey next;
    FoldInto(p + s, nKeyLen, m_bUtf8, next.folded);
    next.bHave = true;
    next.nSection = nCurSection;
    next.nEq = nEq;
    next.nLen = nKeyLen;
    next.nHash = KeyHash(nCurSection, next.folded, nKeyLen);
    // Its slot is fetched while the key before it goes in: the slots lie far apart.
    const size_t nSlot = SlotOf(next.nHash);
    __builtin_prefetch(&m_vTags[nSlot]);
    __builtin_prefetch(&m_vSlots[nSlot], 1);
    InsertPending();
    m_pending = next;
}

void CProfileText::InsertPending() {
    if (!m_pending.bHave)
        return;
    m_pending.bHave = false;
    Insert(m_pending.nSection, m_pending.nEq, m_pending.folded, m_pending.nLen, m_pending.nHash);
}

// The first entry of a section and key is the one read; a later one is not indexed.
void CProfileText::Insert(qsizetype nSection, qsizetype nEq, const char* pFolded, qsizetype nKeyLen,
                          quint64 nHash) {
    const size_t nAt = Probe(nSection, pFolded, nKeyLen, nHash);
    if (m_vTags[nAt] != 0)
        return;
    m_vSlots[nAt] = quint32(nEq + 1);
    m_vTags[nAt] = TagOf(nHash);
}

size_t CProfileText::SlotOf(quint64 nHash) const {
    return size_t((quint64(quint32(nHash)) * m_vSlots.size()) >> 32);
}

quint8 CProfileText::TagOf(quint64 nHash) {
    // Never 0, which marks an empty slot.
    return quint8(nHash >> 56) ? quint8(nHash >> 56) : 1;
}

void CProfileText::ApplyValueEdit(const QByteArray& bytes, qsizetype nAt, qsizetype nOldLen,
                                  qsizetype nNewLen) {
    if (bytes.size() >= kMaxIndexed) {
        Load(bytes); // the places past 4 GiB are not kept
        return;
    }
    m_bytes = bytes;
    const qsizetype nDelta = nNewLen - nOldLen;
    if (nDelta == 0)
        return;
    // Only the places after the edited value move; the edited entry starts where it did.
    for (quint32& nSlot : m_vSlots) {
        if (qsizetype(nSlot) > nAt)
            nSlot = quint32(qsizetype(nSlot) + nDelta);
    }
    for (CSection& section : m_vSections) {
        if (section.nInsertAt > nAt)
            section.nInsertAt += nDelta;
        if (section.nHeaderAt > nAt)
            section.nHeaderAt += nDelta;
    }
}

void CProfileText::Load(const QByteArray& bytes) {
    *this = CProfileText();
    m_bytes = bytes;
    if (bytes.startsWith(kBom)) {
        m_bUtf8 = true;
        m_nBodyStart = kBom.size();
    }
    // Room for a key on every line, counted before the parse so that the table never grows.
    const qsizetype nIndexed = std::min(bytes.size(), kMaxIndexed);
    const qsizetype nLines = std::count(bytes.constData(), bytes.constData() + nIndexed, '\n') + 1;
    // Two thirds full at most: a slot is found in a few steps through the tags.
    const size_t nSlots = size_t(nLines) + size_t(nLines) / 2 + 16;
    m_vSlots.assign(nSlots, 0);
    m_vTags.assign(nSlots, 0);
    bool bHaveNewline = false;
    qsizetype nCurSection = -1;
    ForEachLine(bytes, m_nBodyStart, [&](qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd) {
        if (!bHaveNewline && nLineEnd > nEnd) {
            m_newline = bytes.mid(nEnd, nLineEnd - nEnd);
            bHaveNewline = true;
        }
        if (nLineEnd < kMaxIndexed)
            ParseLine(nStart, nEnd, nLineEnd, &nCurSection);
    });
    InsertPending();
}

CEntryCheck CheckProfileEntry(const QString& strSection, const QString& strKey,
                              const QString& strValue) {
    if (HasLineBreakOrNul(strValue))
        return {CWriteFailure::LineBreak, "the value holds a line break or a NUL"};
    if (HasLineBreakOrNul(strSection))
        return {CWriteFailure::LineBreak, "the section name holds a line break or a NUL"};
    if (HasLineBreakOrNul(strKey))
        return {CWriteFailure::LineBreak, "the key holds a line break or a NUL"};
    if (strKey.isEmpty() || strKey.contains(u'=') || strKey.startsWith(u'[') ||
        strKey.startsWith(u';'))
        return {CWriteFailure::BadKey,
                "a key must not be empty, hold '=', or start with '[' or ';'"};
    // Neither Shift-JIS nor UTF-8 can hold half of a surrogate pair: it would come back as '?'.
    if (HasLoneSurrogate(strSection) || HasLoneSurrogate(strKey) || HasLoneSurrogate(strValue))
        return {CWriteFailure::LoneSurrogate,
                "the text holds half of a UTF-16 surrogate pair, which is no character"};
    return {};
}

CProfileEdit ComposeProfileEdit(const CProfileText& text, const QString& strSectionIn,
                                const QString& strKeyIn, const QString& strValue) {
    const QString strSection = TrimProfileBlanks(strSectionIn);
    const QString strKey = TrimProfileBlanks(strKeyIn);
    CProfileEdit edit;
    auto refuse = [&edit](CWriteFailure::EKind eKind, const char* pszWhy) {
        edit.eRefusal = eKind;
        edit.pszWhy = pszWhy;
        edit.bytes.clear();
        return edit;
    };
    const CEntryCheck check = CheckProfileEntry(strSection, strKey, strValue);
    if (check.eKind != CWriteFailure::None)
        return refuse(check.eKind, check.pszWhy);

    const QByteArray& bytes = text.m_bytes;
    // Text in neither of the profile's encodings (UTF-16 from an editor) would be mixed with
    // the bytes of this write.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return refuse(CWriteFailure::UnknownEncoding,
                      "it is neither Shift-JIS nor UTF-8 (UTF-16?)");
    // A UTF-8 mark over Shift-JIS text (no line UTF-8 beyond ASCII, some line Shift-JIS)
    // reads as nothing; writing UTF-8 into it would hide what the user has. A write that
    // changes nothing is let through: an edit that took the file's last UTF-8 line away must
    // not refuse its own repetition.
    bool bMarkedShiftJis = false;
    if (text.m_bUtf8) {
        bool bUtf8Line = false;
        bool bCp932Line = false;
        ForEachLine(bytes, kBom.size(), [&](qsizetype nStart, qsizetype nEnd, qsizetype) {
            const char* p = bytes.constData() + nStart;
            const qsizetype n = nEnd - nStart;
            if (std::none_of(p, p + n,
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                return;
            if (IsValidUtf8(reinterpret_cast<const unsigned char*>(p), n)) {
                bUtf8Line = true;
                return;
            }
            bool bOk = false;
            Cp932::Decode(QByteArray::fromRawData(p, n), &bOk);
            bCp932Line = bCp932Line || bOk;
        });
        bMarkedShiftJis = bCp932Line && !bUtf8Line;
    }

    // A character CP932 cannot hold turns the whole file into UTF-8 rather than being lost.
    CProfileText converted;
    const CProfileText* pText = &text;
    if (!text.m_bUtf8 && (!Cp932::CanEncode(strSection) || !Cp932::CanEncode(strKey) ||
                          !Cp932::CanEncode(strValue))) {
        QByteArray utf8;
        qsizetype nBadLine = 0;
        if (!ToUtf8(bytes, &utf8, &nBadLine)) {
            edit.nBadLine = int(nBadLine);
            return refuse(CWriteFailure::NotConvertible,
                          "the write needs the file in UTF-8, and one of its lines, which is not "
                          "Shift-JIS, would then read differently");
        }
        converted.Load(utf8);
        pText = &converted;
        edit.bConverted = true;
    }

    const CProfileText& parsed = *pText;
    const QByteArray& nl = parsed.m_newline;
    // A value that reading would change (trimmed blanks, stripped quotes) goes in quotes.
    const QByteArray value =
        parsed.Encode(NeedsQuotes(strValue) ? u'"' + strValue + u'"' : strValue);
    const QByteArray& in = parsed.m_bytes;
    QByteArray out;
    if (const std::optional<CProfileText::CEntry> pEntry = parsed.Find(strSection, strKey)) {
        // Built in one pass: a big file is copied once, not copied and then moved up.
        out.reserve(in.size() - (pEntry->nRawEnd - pEntry->nRawStart) + value.size());
        out.append(in.constData(), pEntry->nRawStart);
        out.append(value);
        out.append(in.constData() + pEntry->nRawEnd, in.size() - pEntry->nRawEnd);
        if (!edit.bConverted) {
            edit.nValueAt = pEntry->nRawStart;
            edit.nOldLen = pEntry->nRawEnd - pEntry->nRawStart;
            edit.nNewLen = value.size();
        }
    } else {
        out = in;
        const QByteArray section = parsed.Encode(strSection);
        const QByteArray keyLine = parsed.Encode(strKey) + '=' + value + nl;
        auto it = parsed.m_mapSectionIndex.constFind(parsed.FoldedName(section));
        if (it != parsed.m_mapSectionIndex.constEnd()) {
            const CProfileText::CSection& sec = parsed.m_vSections[size_t(*it)];
            out.insert(sec.nInsertAt,
                       sec.bNeedsNewline ? EndingAfter(out, sec.nInsertAt, nl) + keyLine : keyLine);
        } else {
            if (out.size() > parsed.m_nBodyStart && !out.endsWith('\n'))
                out.append(EndingAfter(out, out.size(), nl));
            out.append('[' + section + ']' + nl + keyLine);
        }
    }
    if (bMarkedShiftJis && out != bytes)
        return refuse(CWriteFailure::MarkedUtf8ButShiftJis,
                      "it starts with a UTF-8 byte-order mark but holds Shift-JIS text");
    edit.bytes = std::move(out);
    return edit;
}
