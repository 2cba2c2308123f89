// Numbers stored as text: the leading decimal integer of a text.
#pragma once

#include <QByteArray>
#include <QString>

// Skips leading blanks and tabs, takes one optional sign and the decimal digits that follow; a
// text without digits reads as 0. The result is a 16-bit signed number: a value that does not
// fit saturates at -32768 or 32767.
int LeadingDecimalInt(const QString& str);
int LeadingDecimalInt(const QByteArray& bytes);
