/*
 * Rewrites control characters as visible \xHH codes and returns the text itself when it holds
 * none.
 */
#include "view/ControlText.h"

#include <algorithm>

QString EscapeControls(const QString& str) {
    auto isControl = [](QChar ch) {
        const char16_t c = ch.unicode();
        return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    };
    if (std::none_of(str.begin(), str.end(), isControl))
        return str;
    QString out;
    out.reserve(str.size() + 8);
    for (const QChar ch : str) {
        // Two digits are enough, as no control lies above 0x9F; the padding makes a tab \x09.
        if (isControl(ch))
            out += QStringLiteral("\\x") +
                   QString::number(ch.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}
