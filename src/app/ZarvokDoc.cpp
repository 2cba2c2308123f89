#include "app/ZarvokDoc.h"

#include "platform/ScrollView.h"
#include "platform/SingleDocTemplate.h"
#include "platform/WinApp.h"
#include "settings/EditHistory.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

bool CZarvokDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return false;
    WatchProfile();
    return true;
}

void CZarvokDoc::WatchProfile() {
    // The views read the profile as they paint: a repaint is all another program's change needs.
    // The program's own writes repaint as they are made, and the watcher passes over them.
    m_profileWatcher.Watch(GetAppProfile().GetFilePath(), [this] { UpdateAllViews(nullptr); });
}

void CZarvokDoc::OnProfileSwitched(const QString& strTitle) {
    WatchProfile();
    // The steps of アンドゥ were the old file's.
    GetEditHistory().Clear();
    for (CScrollView* pView : GetViews()) {
        if (auto* pZarvokView = dynamic_cast<CZarvokView*>(pView)) {
            // A list chosen for a title of the old profile is not the new one's.
            pZarvokView->ShowMergeOnScreen(nullptr);
            pZarvokView->m_mergeChoice = CMergeChoice();
            pZarvokView->OnInitialUpdate();
        }
    }
    QString strName = strTitle;
    if (strName.isEmpty()) {
        if (CWinApp* pApp = AfxGetApp(); pApp && pApp->GetDocTemplate())
            pApp->GetDocTemplate()->GetDocString(strName, CSingleDocTemplate::docName);
    }
    SetTitle(strName);
    UpdateAllViews(nullptr);
}
