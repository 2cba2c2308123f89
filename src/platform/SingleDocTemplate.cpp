/*
 * Creates a single-document program's document, frame and view from factories, then reuses them.
 * The first OpenDocumentFile builds the document and the frame, hands the view factory to
 * LoadFrame in a create context, and stores both only after the document has started. Later calls
 * restart the stored document in the same frame. CloseAllDocuments clears both, so an open after
 * it builds everything anew.
 */
#include "platform/SingleDocTemplate.h"

#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/ScrollView.h"
#include "res/Resource.h"

CSingleDocTemplate::CSingleDocTemplate(int nIDResource, DocFactory fnDoc, FrameFactory fnFrame,
                                       ViewFactory fnView)
    : m_nIDResource(nIDResource), m_strDocStrings(LoadResString(nIDResource)),
      m_fnDoc(std::move(fnDoc)), m_fnFrame(std::move(fnFrame)), m_fnView(std::move(fnView)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    CloseAllDocuments();
}

bool CSingleDocTemplate::GetDocString(QString& rString, DocStringIndex index) const {
    const QStringList fields = m_strDocStrings.split(QLatin1Char('\n'));
    // The string "A\nB" splits into two fields, so index 1 gives "B", while index 2 gives an empty
    // string and false.
    rString = int(index) < fields.size() ? fields[int(index)] : QString();
    return !rString.isEmpty();
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) const {
    QString strTitle;
    GetDocString(strTitle, docName);
    pDocument->SetTitle(strTitle);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& strPath, bool bMakeVisible) {
    if (!strPath.isEmpty())
        return nullptr;
    if (m_pDocument) {
        // One document for the whole run: it starts afresh in its frame.
        if (!m_pDocument->OnNewDocument())
            return nullptr;
        SetDefaultTitle(m_pDocument.get());
        if (m_pFrame)
            m_pFrame->InitialUpdateFrame(m_pDocument.get(), bMakeVisible);
        return m_pDocument.get();
    }
    std::unique_ptr<CDocument> pDocument = m_fnDoc();
    CFrameWnd* pFrame = m_fnFrame();
    if (!pDocument || !pFrame)
        return nullptr;
    CCreateContext context{m_fnView, pDocument.get()};
    if (!pFrame->LoadFrame(m_nIDResource, &context)) {
        delete pFrame;
        return nullptr;
    }
    SetDefaultTitle(pDocument.get());
    if (!pDocument->OnNewDocument()) {
        // Nothing is stored yet, so the next call tries the whole creation again. The local
        // document is destroyed on return, after the frame.
        delete pFrame;
        return nullptr;
    }
    m_pDocument = std::move(pDocument);
    m_pFrame = pFrame;
    pFrame->InitialUpdateFrame(m_pDocument.get(), bMakeVisible);
    return m_pDocument.get();
}

void CSingleDocTemplate::CloseAllDocuments() {
    // The frame goes first because its view holds a plain pointer to the document.
    delete m_pFrame;
    m_pFrame = nullptr;
    m_pDocument.reset();
}
