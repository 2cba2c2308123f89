// The sheet layout as the options dialog's fields hold it: the texts the profile receives, in
// hundredths of an inch. The preset and alignment dialogs fill it; nothing is written until the
// options dialog's OK.
#pragma once

#include <QString>

struct CSheetValues {
    QString strColumns;
    QString strLines;
    QString strWidth;
    QString strHeight;
    QString strGap;
    QString strGapLR;
    QString strTop;
    QString strLeft;
};
