// A profile file's text as the Windows profile functions read it, and the edit one write makes
// to it. Pure: bytes in, bytes out, no file system.
#pragma once

#include "settings/WriteFailure.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// Windows returns at most this many bytes of a value (a 260-byte buffer with its zero).
constexpr int kMaxProfileValueBytes = 259;

class CProfileText {
public:
    // One key line, by its places in m_bytes.
    struct CEntry {
        qsizetype nKeyStart = 0; // the key's first byte; it ends before the blanks ahead of '='
        qsizetype nRawStart = 0; // everything between the '=' and the line ending
        qsizetype nRawEnd = 0;
        qsizetype nSection = 0; // in m_vSections
    };
    // The value as read: blanks trimmed, one pair of quotes removed.
    struct CValueRange {
        qsizetype nStart = 0;
        qsizetype nLen = 0;
    };
    struct CSection {
        qsizetype nInsertAt = 0;    // after the last key line, or the header without keys
        bool bNeedsNewline = false; // that line is the last one and has no ending
        qsizetype nHeaderAt = 0;    // the header line's '['
    };

    // Parses the bytes of a file (a UTF-8 byte-order mark makes it UTF-8, else CP932).
    void Load(const QByteArray& bytes);

    // The first entry of the section and key (blanks around them ignored, ASCII case folded,
    // and in CP932 the two codes of one character taken as one), if there is one.
    std::optional<CEntry> Find(const QString& strSection, const QString& strKey) const;
    CValueRange Value(const CEntry& entry) const;
    // The value cut to what a read returns, and the whole value.
    QString Text(const CEntry& entry) const;
    QString WholeText(const CEntry& entry) const;
    // Every entry that reads, in file order, and what each is found by: its folded section and
    // key with a NUL between them.
    std::vector<CEntry> Entries() const;
    QByteArray FoldedEntryName(const CEntry& entry) const;

    // The text in this file's encoding; EncodeName is false when a name cannot be spelled in it.
    bool EncodeName(const QString& str, QByteArray* pOut) const;
    QByteArray Encode(const QString& str) const;
    QByteArray FoldedName(const QByteArray& encoded) const;

    // The text after an edit that replaced the nOldLen bytes at nAt, the raw value of one entry,
    // by nNewLen bytes: every place after it moves, nothing else changes, so no parse is needed.
    void ApplyValueEdit(const QByteArray& bytes, qsizetype nAt, qsizetype nOldLen,
                        qsizetype nNewLen);

    QByteArray m_bytes;
    bool m_bUtf8 = false;
    qsizetype m_nBodyStart = 0;
    QByteArray m_newline = "\r\n";
    QHash<QByteArray, qsizetype> m_mapSectionIndex;
    std::vector<CSection> m_vSections; // in file order

private:
    void ParseLine(qsizetype nStart, qsizetype nEnd, qsizetype nLineEnd, qsizetype* pCurSection);
    void ParseHeader(qsizetype s, qsizetype nEnd, qsizetype nLineEnd, qsizetype* pCurSection);
    void ParseKey(qsizetype s, qsizetype nEq, qsizetype nEnd, qsizetype nLineEnd,
                  qsizetype nCurSection);
    bool LineDecodes(qsizetype nStart, qsizetype nEnd) const;
    CEntry EntryAt(qsizetype nRawStart, qsizetype nSection) const;
    qsizetype KeyStart(qsizetype nRawStart) const;
    qsizetype KeyEnd(qsizetype nRawStart) const;
    qsizetype SectionAt(qsizetype nPos) const;
    void Insert(qsizetype nSection, qsizetype nEq, const char* pFolded, qsizetype nKeyLen,
                quint64 nHash);
    void InsertPending();
    size_t SlotOf(quint64 nHash) const;
    static quint8 TagOf(quint64 nHash);
    // The slot of the entry of that section and folded key, or the empty slot where it would go.
    size_t Probe(qsizetype nSection, const char* pKey, qsizetype nKeyLen, quint64 nHash) const;

    // The index is the entries themselves: open addressing, each slot the place just after an
    // entry's '=', found from the folded key and its section's index, with a byte of the hash
    // beside it (0 for an empty slot). Everything else of an entry is read from the bytes, so a
    // parse costs little more than the file. Places are 32-bit: a file of 4 GiB or more is read
    // up to there.
    std::vector<quint32> m_vSlots;
    std::vector<quint8> m_vTags;
    // A parse puts each key in one line late, so that its slot is fetched meanwhile.
    struct CPendingKey {
        bool bHave = false;
        qsizetype nSection = 0;
        qsizetype nEq = 0;
        qsizetype nLen = 0;
        quint64 nHash = 0;
        char folded[128];
    };
    CPendingKey m_pending;
};

// Names are stored and matched without their surrounding blanks and tabs.
QString TrimProfileBlanks(const QString& str);

// Why an entry cannot be stored so that it reads back as written (names already trimmed):
// eKind None when it can; pszWhy says so in the store's own words.
struct CEntryCheck {
    CWriteFailure::EKind eKind = CWriteFailure::None;
    const char* pszWhy = "";
};
CEntryCheck CheckProfileEntry(const QString& strSection, const QString& strKey,
                              const QString& strValue);

// One write as an edit of the file's text: the value of an existing key replaced in place, a
// new key after the last key of its section, or a new section at the end; every other byte
// kept. A character that CP932 cannot hold turns the file into UTF-8 (every line that decodes
// re-encoded).
struct CProfileEdit {
    CWriteFailure::EKind eRefusal = CWriteFailure::None;
    const char* pszWhy = "";
    int nBadLine = 0; // NotConvertible: the line (from 1) that would read differently
    QByteArray bytes; // the file after the write
    bool bConverted = false;
    // Where a value was replaced in place (-1 for any other edit), for ApplyValueEdit.
    qsizetype nValueAt = -1;
    qsizetype nOldLen = 0;
    qsizetype nNewLen = 0;
};
// text is the parse of the file as it is (its m_bytes); names are trimmed here.
CProfileEdit ComposeProfileEdit(const CProfileText& text, const QString& strSection,
                                const QString& strKey, const QString& strValue);
