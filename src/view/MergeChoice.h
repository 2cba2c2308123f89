// The list last chosen in 複数種類 and the user's ticks, kept while the program runs so that
// the dialog opens again as it was left.
#pragma once

#include "settings/MergeList.h"

#include <QString>
#include <vector>

struct CMergeChoice {
    QString strTitle; // the title it was chosen for
    QString strPath;
    CMergeStamp stamp;       // the file as its rows were read
    std::vector<bool> ticks; // per row
    bool IsSet() const { return !strPath.isEmpty(); }
};
