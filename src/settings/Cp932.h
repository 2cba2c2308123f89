// Shift-JIS (Windows code page 932) through iconv.
#pragma once

#include <QByteArray>
#include <QString>

namespace Cp932 {

// Encodes text; *pOk (if given) is false when some character is not encodable, that is, does
// not decode back to itself (such characters are then written as '?').
QByteArray Encode(const QString& str, bool* pOk = nullptr);

// Decodes bytes; *pOk is false when the bytes are not valid CP932 (invalid bytes become U+FFFD).
QString Decode(const QByteArray& bytes, bool* pOk = nullptr);

// True when the bytes decode without a fault, as Decode's *pOk says, without decoding them.
bool IsValid(const char* p, qsizetype n);

// True when every character of the text encodes and decodes back to itself.
bool CanEncode(const QString& str);

// Number of bytes the text takes in CP932; a character that CP932 cannot hold counts as two
// (four for characters outside the basic plane).
int ByteLength(const QString& str);

// The longest prefix of the text that takes at most nMaxBytes bytes, cut at a character boundary.
QString Truncate(const QString& str, int nMaxBytes);

// True for a byte that starts a double-byte character.
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace Cp932
