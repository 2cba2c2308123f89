// Texts from files shown to the user: a control character (an escape sequence, a bell, a
// carriage return) would act on a terminal or break a line, so it is shown by its code.
#pragma once

#include <QString>

// str with each C0 and C1 control and DEL written as \xHH (\x1B for ESC); other characters,
// the backslash included, stay as they are.
QString EscapeControls(const QString& str);
