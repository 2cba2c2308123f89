/*
 * Turns a card's items into the text of its QR code. Build picks the form by eForm; the vCard and
 * MECARD builders fetch items through fnText, reduce phone, mail and web items to the bare number
 * or address, then escape the result for their format. Cleaning comes before escaping, since added
 * backslashes would otherwise be part of the text searched. A template is filled without either
 * step.
 */
#include "settings/CodeContent.h"

#include "settings/ItemNames.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsSpace(QChar ch) {
    return ch.isSpace() || ch == QChar(0x3000);
}

// The family and given names of 氏名1: the parts before and after its first space.
void SplitName(const QString& strName, QString* pFamily, QString* pGiven) {
    // Trimming first keeps a leading space from ending the family name at once. "A B C" gives A
    // and "B C"; a name without a space is all family name and leaves the given name empty.
    const QString str = strName.trimmed();
    qsizetype n = 0;
    while (n < str.size() && !IsSpace(str[n]))
        ++n;
    *pFamily = str.left(n);
    *pGiven = str.mid(n).trimmed();
}

QString Plain(const QString& str) {
    // Compatibility normalization turns full-width letters, digits and signs such as ＋ and ＠ into
    // ASCII and the ideographic space into a plain one, so PhoneNumber, MailAddress and WebAddress
    // have one form to search for.
    return str.normalized(QString::NormalizationForm_KC).trimmed();
}

// Two items as one value, a space between when both have text.
QString Joined(const QString& str1, const QString& str2) {
    const QString s1 = str1.trimmed();
    const QString s2 = str2.trimmed();
    if (s1.isEmpty() || s2.isEmpty())
        return s1 + s2;
    return s1 + QLatin1Char(' ') + s2;
}

} // namespace

ECodeLevel ParseCodeLevel(const QString& strLevel) {
    const QString str = strLevel.trimmed().toUpper();
    if (str == QLatin1String("L"))
        return ECodeLevel::L;
    if (str == QLatin1String("Q"))
        return ECodeLevel::Q;
    if (str == QLatin1String("H"))
        return ECodeLevel::H;
    return ECodeLevel::M;
}

QString CodeLevelName(ECodeLevel eLevel) {
    switch (eLevel) {
    case ECodeLevel::L:
        return QStringLiteral("L");
    case ECodeLevel::Q:
        return QStringLiteral("Q");
    case ECodeLevel::H:
        return QStringLiteral("H");
    case ECodeLevel::M:
        break;
    }
    return QStringLiteral("M");
}

QString CCodeContent::Build(const CCodeDesign& code, const CItemText& fnText) {
    switch (code.eForm) {
    case ECodeForm::MeCard:
        return MeCard(fnText);
    case ECodeForm::Text:
        return FillTemplate(code.strText, fnText);
    case ECodeForm::VCard:
        break;
    }
    return VCard(fnText);
}

QString CCodeContent::EscapeVCard(const QString& str) {
    QString out;
    out.reserve(str.size());
    for (qsizetype i = 0; i < str.size(); ++i) {
        const QChar ch = str[i];
        // The backslash itself is escaped too, or a reader would take one in the text for the
        // start of an escape. The single pass doesn't look again at backslashes it has added:
        // "A;B" becomes "A\;B".
        if (ch == QLatin1Char('\\') || ch == QLatin1Char(',') || ch == QLatin1Char(';')) {
            out += QLatin1Char('\\');
            out += ch;
        } else if (ch == QLatin1Char('\r')) {
            // CR LF is one break.
            if (i + 1 < str.size() && str[i + 1] == QLatin1Char('\n'))
                ++i;
            // Two characters, a backslash and an n: a real break would end the property's line in
            // the vCard.
            out += QStringLiteral("\\n");
        } else if (ch == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else {
            out += ch;
        }
    }
    return out;
}

QString CCodeContent::EscapeMeCard(const QString& str) {
    QString out;
    out.reserve(str.size());
    for (const QChar ch : str) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char(';') || ch == QLatin1Char(',') ||
            ch == QLatin1Char(':')) {
            out += QLatin1Char('\\');
            out += ch;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
        } else {
            out += ch;
        }
    }
    return out;
}

QString CCodeContent::PhoneNumber(const QString& str) {
    const QString s = Plain(str);
    qsizetype nFirst = -1;
    qsizetype nLast = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!s[i].isDigit() || s[i].unicode() > 0x7F)
            continue;
        if (nFirst < 0)
            nFirst = i > 0 && s[i - 1] == QLatin1Char('+') ? i - 1 : i;
        nLast = i;
    }
    if (nFirst < 0)
        return {};
    // A bracketed area code keeps its bracket.
    if (nFirst > 0 && s[nFirst - 1] == QLatin1Char('('))
        --nFirst;
    // Everything between the first and last digit stays, hyphens and brackets included. "TEL
    // (03)1234-5678" has its first digit at 5 and its last at 16; the bracket moves the start to
    // 4, and 13 characters give "(03)1234-5678".
    return s.mid(nFirst, nLast - nFirst + 1);
}

QString CCodeContent::MailAddress(const QString& str) {
    const QString s = Plain(str);
    const QStringList listWords =
        s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (QString strWord : listWords) {
        const qsizetype nAt = strWord.indexOf(QLatin1Char('@'));
        if (nAt < 0)
            continue;
        // A label before the address ("E-mail:") goes.
        const qsizetype nColon = strWord.lastIndexOf(QLatin1Char(':'), nAt);
        if (nColon >= 0)
            strWord = strWord.mid(nColon + 1);
        // The label has to be gone by now, as it would hide an opening bracket from the check of
        // the first character.
        static const QString kBrackets = QStringLiteral("<>()[]");
        while (!strWord.isEmpty() && kBrackets.contains(strWord.front()))
            strWord.remove(0, 1);
        while (!strWord.isEmpty() && kBrackets.contains(strWord.back()))
            strWord.chop(1);
        return strWord;
    }
    return s;
}

QString CCodeContent::WebAddress(const QString& str) {
    const QString s = Plain(str);
    qsizetype nAt = s.indexOf(QLatin1String("http"), 0, Qt::CaseInsensitive);
    if (nAt < 0)
        nAt = s.indexOf(QLatin1String("www."), 0, Qt::CaseInsensitive);
    if (nAt < 0)
        return s;
    qsizetype nEnd = nAt;
    while (nEnd < s.size() && !IsSpace(s[nEnd]))
        ++nEnd;
    return s.mid(nAt, nEnd - nAt);
}

QString CCodeContent::VCard(const CItemText& fnText) {
    const QString strName = fnText(QStringLiteral("氏名1"));
    QString strFamily;
    QString strGiven;
    SplitName(strName, &strFamily, &strGiven);
    QString out = QStringLiteral("BEGIN:VCARD") + kCrLf + QStringLiteral("VERSION:3.0") + kCrLf;
    // Each part is escaped before the separators are added, so a semicolon in a name can't shift
    // the parts. The trailing three leave the rest of N's five parts empty.
    out += QStringLiteral("N:") + EscapeVCard(strFamily) + QLatin1Char(';') +
           EscapeVCard(strGiven) + QStringLiteral(";;;") + kCrLf;
    out += QStringLiteral("FN:") + EscapeVCard(strName.trimmed()) + kCrLf;
    auto line = [&](const QString& strProperty, const QString& strValue) {
        if (!strValue.isEmpty())
            out += strProperty + QLatin1Char(':') + strValue + kCrLf;
    };
    line(QStringLiteral("ORG"), EscapeVCard(fnText(QStringLiteral("肩書き1")).trimmed()));
    line(QStringLiteral("TITLE"), EscapeVCard(fnText(QStringLiteral("肩書き2")).trimmed()));
    const QString strAddress =
        Joined(fnText(QStringLiteral("住所1")), fnText(QStringLiteral("住所2")));
    // The check is needed here because the fixed semicolons would make the value non-empty and get
    // an empty address past line(). With them the address sits third of ADR's seven parts, the
    // street.
    if (!strAddress.isEmpty())
        line(QStringLiteral("ADR;TYPE=WORK"),
             QStringLiteral(";;") + EscapeVCard(strAddress) + QStringLiteral(";;;;"));
    line(QStringLiteral("TEL;TYPE=WORK,VOICE"),
         EscapeVCard(PhoneNumber(fnText(QStringLiteral("電話")))));
    line(QStringLiteral("TEL;TYPE=CELL,VOICE"),
         EscapeVCard(PhoneNumber(fnText(QStringLiteral("携帯電話")))));
    line(QStringLiteral("TEL;TYPE=WORK,FAX"),
         EscapeVCard(PhoneNumber(fnText(QStringLiteral("FAX")))));
    line(QStringLiteral("EMAIL;TYPE=INTERNET"),
         EscapeVCard(MailAddress(fnText(QStringLiteral("Email")))));
    line(QStringLiteral("URL"), EscapeVCard(WebAddress(fnText(QStringLiteral("HomePage")))));
    out += QStringLiteral("END:VCARD") + kCrLf;
    return out;
}

QString CCodeContent::MeCard(const CItemText& fnText) {
    QString strFamily;
    QString strGiven;
    SplitName(fnText(QStringLiteral("氏名1")), &strFamily, &strGiven);
    QString out = QStringLiteral("MECARD:");
    auto field = [&](const QString& strField, const QString& strValue) {
        if (!strValue.isEmpty())
            out += strField + QLatin1Char(':') + strValue + QLatin1Char(';');
    };
    // The comma between the names is added after escaping, so it stays a separator while commas
    // inside a name are escaped. An empty 氏名1 leaves strN empty, and field() drops it.
    QString strN = EscapeMeCard(strFamily);
    if (!strGiven.isEmpty())
        strN += QLatin1Char(',') + EscapeMeCard(strGiven);
    field(QStringLiteral("N"), strN);
    field(QStringLiteral("ORG"), EscapeMeCard(fnText(QStringLiteral("肩書き1")).trimmed()));
    // MECARD has no title field: the second title line is a note.
    field(QStringLiteral("NOTE"), EscapeMeCard(fnText(QStringLiteral("肩書き2")).trimmed()));
    field(QStringLiteral("TEL"), EscapeMeCard(PhoneNumber(fnText(QStringLiteral("電話")))));
    field(QStringLiteral("TEL"), EscapeMeCard(PhoneNumber(fnText(QStringLiteral("携帯電話")))));
    field(QStringLiteral("EMAIL"), EscapeMeCard(MailAddress(fnText(QStringLiteral("Email")))));
    field(QStringLiteral("ADR"),
          EscapeMeCard(Joined(fnText(QStringLiteral("住所1")), fnText(QStringLiteral("住所2")))));
    field(QStringLiteral("URL"), EscapeMeCard(WebAddress(fnText(QStringLiteral("HomePage")))));
    // Each field written has ended with its own semicolon; this extra one closes the whole MECARD.
    out += QLatin1Char(';');
    return out;
}

QString CCodeContent::FillTemplate(const QString& strTemplate, const CItemText& fnText) {
    QString out;
    qsizetype i = 0;
    while (i < strTemplate.size()) {
        const QChar ch = strTemplate[i];
        if (ch == QLatin1Char('{')) {
            const qsizetype nClose = strTemplate.indexOf(QLatin1Char('}'), i + 1);
            if (nClose > i) {
                const QString strName = strTemplate.mid(i + 1, nClose - i - 1);
                const auto& names = ItemNames();
                // Names must match exactly, spaces included. Otherwise only the brace is copied
                // and the scan goes on one character later, so "{{氏名1}" gives a brace followed by
                // the item's text.
                if (std::find(names.begin(), names.end(), strName) != names.end()) {
                    // The item's text goes straight to out and isn't scanned again, so references
                    // inside it stay unexpanded.
                    out += fnText(strName);
                    i = nClose + 1;
                    continue;
                }
            }
        }
        out += ch;
        ++i;
    }
    return out;
}
