// The program's own help viewer: the guide in a top-level window with back, forward, contents
// and close, links followed inside it and never handed to a browser.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QPushButton;
class QTextBrowser;

class CHelpWindow : public QWidget {
public:
    explicit CHelpWindow(QWidget* pParent = nullptr);

    // Shows the guide strPath from its top, unless it is the one already shown; false when the
    // file cannot be read.
    bool OpenFile(const QString& strPath);
    QTextBrowser* GetBrowser() const { return m_pBrowser; }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void OnAnchorClicked(const QUrl& url);
    void OnSourceChanged();

    QTextBrowser* m_pBrowser = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pForward = nullptr;
    QUrl m_urlHome;
};
