#include "app/ZarvokDoc.h"

#include "settings/ProfileStore.h"

bool CZarvokDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return false;
    // The views read the profile as they paint: a repaint is all a change needs. The program's
    // own writes come back here too, for one harmless repaint; painting never writes.
    m_profileWatcher.Watch(GetAppProfile().GetFilePath(), [this] { UpdateAllViews(nullptr); });
    return true;
}
