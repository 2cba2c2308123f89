// The document: it holds no data. Everything the program shows lives in the profile file, so
// there is nothing to load, save or mark modified; when another program changes the file, the
// views show the change.
#pragma once

#include "app/ProfileWatcher.h"
#include "platform/Document.h"

class CZarvokDoc : public CDocument {
public:
    bool OnNewDocument() override;

    // The application switched the profile store to another file (CZarvokApp::SwitchProfile):
    // everything that belongs to one profile starts afresh here, the watch on the file, the
    // views' design and their list on screen, and the title (strTitle, or the document's
    // default title when empty). Whatever else holds state of one profile resets here too.
    void OnProfileSwitched(const QString& strTitle);

private:
    void WatchProfile();
    CProfileWatcher m_profileWatcher;
};
