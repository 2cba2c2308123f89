// A profile as a copy from the Windows program and its framework leave it (Shift-JIS, CRLF, lines
// no reader understands, a NUL and bytes that do not decode), line by line.
#pragma once

#include "settings/Cp932.h"

#include <QByteArray>
#include <QList>

inline QList<QByteArray> WindowsProfileLines() {
    auto sjis = [](const char16_t* psz) { return Cp932::Encode(QString::fromUtf16(psz)); };
    return {
        QByteArray("; Zarvok profile\r\n"),             // 0
        QByteArray("junk without equals\n"),            // 1
        QByteArray("[Recent File List]\r\n"),           // 2
        QByteArray("File1=C:\\CARDS\\A.TXT\r\n"),       // 3
        QByteArray("[Option]\r\n"),                     // 4
        QByteArray("  CurTitle = Default   ; old\r\n"), // 5
        QByteArray("Column=2\n"),                       // 6
        QByteArray("\x85\x40 broken=1\r\n"),            // 7: does not decode
        QByteArray("nul\0line=3\r\n", 12),              // 8
        QByteArray("\r\n"),                             // 9
        QByteArray("[Settings]\r\n"),                   // 10
        QByteArray("PreviewPages=1\r\n"),               // 11
        "[" + sjis(u"Default") + "]\r\n",               // 12
        sjis(u"氏名1=山田 太郎") + "\r\n",              // 13
        sjis(u"氏名1xpos=40") + "\r\n",                 // 14
        QByteArray("[Option]\r\n"),                     // 15: repeated, ignored
        QByteArray("Column=5\r\n"),                     // 16
        QByteArray("\xff\xfe garbage\r\n"),             // 17
        QByteArray("Last=1"),                           // 18: no final newline
    };
}

inline QByteArray JoinLines(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line;
    return out;
}
