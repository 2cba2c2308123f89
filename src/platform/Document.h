// The document: the object the views show. It carries a title and the list of its views.
#pragma once

#include "platform/CmdTarget.h"

#include <QString>
#include <vector>

class CScrollView;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Starts the document afresh; false when it cannot.
    virtual bool OnNewDocument();

    const QString& GetTitle() const { return m_strTitle; }
    // Also renames the caption of the frames that show the document.
    virtual void SetTitle(const QString& strTitle);
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    void AddView(CScrollView* pView);
    void RemoveView(CScrollView* pView);
    const std::vector<CScrollView*>& GetViews() const { return m_views; }
    // Every view but pSender repaints.
    void UpdateAllViews(CScrollView* pSender);

private:
    QString m_strTitle;
    bool m_bModified = false;
    std::vector<CScrollView*> m_views;
};
