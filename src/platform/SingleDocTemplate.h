// The document template of a single-document program: it ties the document, the frame and the
// view together, made from one resource id whose document string names them.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class CDocument;
class CFrameWnd;
class CScrollView;
class QWidget;

class CSingleDocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CScrollView*(QWidget* pParent)>;

    // Fields of the document string, separated by '\n'.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    CSingleDocTemplate(int nIDResource, DocFactory fnDoc, FrameFactory fnFrame, ViewFactory fnView);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    int GetResourceId() const { return m_nIDResource; }
    // False, with rString empty, when the field is empty or missing.
    bool GetDocString(QString& rString, DocStringIndex index) const;

    // A new empty document (strPath empty) in its frame and view, shown when bMakeVisible;
    // nullptr when the frame cannot be created or the document does not start. Opening files is
    // not offered: nothing is ever saved.
    CDocument* OpenDocumentFile(const QString& strPath, bool bMakeVisible = true);
    // The title of an untitled document: the document name of the document string.
    void SetDefaultTitle(CDocument* pDocument) const;

    CDocument* GetDocument() const { return m_pDocument.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame; }
    // Destroys the frame, its views and then the document.
    void CloseAllDocuments();

private:
    int m_nIDResource;
    QString m_strDocStrings;
    DocFactory m_fnDoc;
    FrameFactory m_fnFrame;
    ViewFactory m_fnView;
    std::unique_ptr<CDocument> m_pDocument;
    CFrameWnd* m_pFrame = nullptr;
};
