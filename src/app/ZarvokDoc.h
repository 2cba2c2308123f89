// The document: it holds no data. Everything the program shows lives in the profile file, so
// there is nothing to load, save or mark modified; when another program changes the file, the
// views show the change.
#pragma once

#include "app/ProfileWatcher.h"
#include "platform/Document.h"

class CZarvokDoc : public CDocument {
public:
    bool OnNewDocument() override;

private:
    CProfileWatcher m_profileWatcher;
};
