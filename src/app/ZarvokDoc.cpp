#include "app/ZarvokDoc.h"

#include "settings/ProfileStore.h"

bool CZarvokDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return false;
    // The views read the profile as they paint: a repaint is all another program's change needs.
    // The program's own writes repaint as they are made, and the watcher passes over them.
    m_profileWatcher.Watch(GetAppProfile().GetFilePath(), [this] { UpdateAllViews(nullptr); });
    return true;
}
