// The dialogs a double click on the card opens, beside those of CEditorHooks: the dialogs'
// layer installs them at start-up (tests install their own).
#pragma once

#include <QString>
#include <functional>

class CZarvokView;

struct CCardEditHooks {
    // Runs the decoration line dialog for line nLine (1 to 3) of title strTitle modally.
    std::function<int(CZarvokView*, const QString& strTitle, int nLine)> fnRunDecoLine;
    // Runs the current title's picture dialog modally.
    std::function<int(CZarvokView*)> fnRunPicture;
};

void SetCardEditHooks(CCardEditHooks hooks);
const CCardEditHooks& GetCardEditHooks();
