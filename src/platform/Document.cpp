/*
 * Keeps the list of views on a document and passes title changes and updates on to them. AddView
 * enters a view once and points it back at the document.
 */
#include "platform/Document.h"

#include "platform/FrameWnd.h"
#include "platform/ScrollView.h"

#include <algorithm>

CDocument::~CDocument() {
    // Views may outlive the document, so their pointers to it are cleared.
    for (CScrollView* pView : m_views)
        pView->SetDocument(nullptr);
}

bool CDocument::OnNewDocument() {
    m_bModified = false;
    return true;
}

void CDocument::SetTitle(const QString& strTitle) {
    m_strTitle = strTitle;
    for (CScrollView* pView : m_views) {
        if (CFrameWnd* pFrame = pView->GetParentFrame())
            pFrame->OnUpdateFrameTitle();
    }
}

void CDocument::AddView(CScrollView* pView) {
    if (std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    pView->SetDocument(this);
}

void CDocument::RemoveView(CScrollView* pView) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void CDocument::UpdateAllViews(CScrollView* pSender) {
    for (CScrollView* pView : m_views) {
        // The sender is skipped; with a null sender every view is updated.
        if (pView != pSender)
            pView->OnUpdate();
    }
}
