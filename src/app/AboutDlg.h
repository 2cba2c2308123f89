// The about box, dialog 100: the program's icon, its name and version, and a note in the large
// static field 101.
#pragma once

#include "platform/Dialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

protected:
    bool OnInitDialog() override;
};
