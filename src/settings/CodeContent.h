// The text a title's QR code encodes: a ready form built from the card's own items (vCard 3.0,
// MECARD) or the title's template with its item references ("{氏名1}") filled in.
#pragma once

#include "settings/CardDesign.h"

#include <QString>
#include <functional>

// "L", "M", "Q" or "H" in any case; M for anything else.
ECodeLevel ParseCodeLevel(const QString& strLevel);
QString CodeLevelName(ECodeLevel eLevel);

class CCodeContent {
public:
    // An item's text as the card shows it (a person's own in a list job, the serial item's with
    // its number), by the item's name.
    using CItemText = std::function<QString(const QString& strItem)>;

    static QString Build(const CCodeDesign& code, const CItemText& fnText);
    // FN and N from 氏名1 (family name first, up to the first space), ORG and TITLE from
    // 肩書き1 and 肩書き2, ADR from 住所1 and 住所2, TEL from 電話, 携帯電話 and FAX, EMAIL and
    // URL; lines end in CR LF, empty items give no line (FN and N are always there).
    static QString VCard(const CItemText& fnText);
    static QString MeCard(const CItemText& fnText);
    // Each "{name}" of an item gives the item's text; any other brace stays as it is.
    static QString FillTemplate(const QString& strTemplate, const CItemText& fnText);

    // A vCard text value: backslash, comma and semicolon escaped, a line break as "\n".
    static QString EscapeVCard(const QString& str);
    // A MECARD value: backslash, semicolon, comma and colon escaped, a line break as a space.
    static QString EscapeMeCard(const QString& str);
    // The number of a telephone item ("TEL 03-1234-5678" gives 03-1234-5678), the address
    // of a mail or web item, with full-width letters and digits made plain.
    static QString PhoneNumber(const QString& str);
    static QString MailAddress(const QString& str);
    static QString WebAddress(const QString& str);
};
