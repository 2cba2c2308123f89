// The words for an errno in messages: the tools and the file devices give glibc's words in the
// locale they run in or, where the reason comes from Qt, its English.
#pragma once

#include <QString>
#include <cstring>
#include <locale.h>

inline QString EnglishErrno(int nErr) {
    static const locale_t s_c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return QString::fromLatin1(strerror_l(nErr, s_c));
}

// Whether strText gives strReason, ignoring case; a reason that is an errno's words, in English
// or in the locale's language, may come in either.
inline bool HasReason(const QString& strText, const QString& strReason) {
    if (strText.contains(strReason, Qt::CaseInsensitive))
        return true;
    for (int nErr = 1; nErr < 134; ++nErr) {
        const QString strEnglish = EnglishErrno(nErr);
        const QString strLocal = QString::fromLocal8Bit(strerror(nErr));
        if (strReason.compare(strEnglish, Qt::CaseInsensitive) == 0 ||
            strReason.compare(strLocal, Qt::CaseInsensitive) == 0)
            return strText.contains(strEnglish, Qt::CaseInsensitive) ||
                   strText.contains(strLocal, Qt::CaseInsensitive);
    }
    return false;
}
