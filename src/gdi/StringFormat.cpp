/*
 * Fills a pattern in one pass, so inserted digits are not scanned again.
 */
#include "gdi/StringFormat.h"

QString FormatUnsigned(const QString& strPattern, std::initializer_list<unsigned> numbers) {
    QString str;
    auto it = numbers.begin();
    for (int i = 0; i < strPattern.size(); ++i) {
        if (strPattern[i] == QLatin1Char('%') && i + 1 < strPattern.size()) {
            const QChar c = strPattern[i + 1];
            // Once the numbers run out, a "%u" stays as it is: "%u/%u" with only 3 gives "3/%u".
            if (c == QLatin1Char('u') && it != numbers.end()) {
                str += QString::number(*it++);
                ++i;
                continue;
            }
            if (c == QLatin1Char('%')) {
                str += c;
                ++i;
                continue;
            }
        }
        str += strPattern[i];
    }
    return str;
}
