#include "platform/HelpWindow.h"

#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "platform/PaperPalette.h"
#include "res/Resource.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

QPushButton* MakeButton(int nIDS, QWidget* pParent) {
    // The texts mark their mnemonics as the menu resource does.
    auto* pButton = new QPushButton(ParseMenuText(LoadResString(nIDS)).strQtText, pParent);
    pButton->setAutoDefault(false);
    pButton->setFocusPolicy(Qt::TabFocus);
    return pButton;
}

} // namespace

CHelpWindow::CHelpWindow(QWidget* pParent) : QWidget(pParent, Qt::Window) {
    // Open help alone must not keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(LoadResString(AFX_IDS_APP_TITLE));

    m_pBack = MakeButton(IDS_HELP_BACK, this);
    m_pForward = MakeButton(IDS_HELP_FORWARD, this);
    QPushButton* pContents = MakeButton(IDS_HELP_CONTENTS, this);
    QPushButton* pClose = MakeButton(IDS_HELP_CLOSE, this);
    m_pBack->setEnabled(false);
    m_pForward->setEnabled(false);

    m_pBrowser = new QTextBrowser(this);
    // Links are followed here, so that nothing outside the guide is ever opened.
    m_pBrowser->setOpenLinks(false);
    m_pBrowser->setOpenExternalLinks(false);
    // The guide's headings, tables and examples have colours chosen for a white page.
    SetPaperPalette(m_pBrowser);
    // Links take their colour from the application's palette as a page is read, not from the
    // browser's.
    m_pBrowser->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(m_pBrowser->palette().color(QPalette::Link).name()));

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pBack);
    pButtons->addWidget(m_pForward);
    pButtons->addWidget(pContents);
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(6, 6, 6, 6);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pBrowser, 1);

    connect(m_pBack, &QPushButton::clicked, m_pBrowser, &QTextBrowser::backward);
    connect(m_pForward, &QPushButton::clicked, m_pBrowser, &QTextBrowser::forward);
    connect(pContents, &QPushButton::clicked, this, [this] {
        if (!m_urlHome.isEmpty())
            m_pBrowser->setSource(m_urlHome);
    });
    connect(pClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, m_pBack, &QWidget::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, m_pForward, &QWidget::setEnabled);
    connect(m_pBrowser, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnAnchorClicked);
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, &CHelpWindow::OnSourceChanged);

    // A page of text a little narrower than a screen's height, as a reader holds it.
    QSize size(760, 880);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        size = size.boundedTo(pScreen->availableSize() * 9 / 10);
    resize(size);
}

bool CHelpWindow::OpenFile(const QString& strPath) {
    QFile file(strPath);
    if (!QFileInfo(strPath).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    const QUrl url = QUrl::fromLocalFile(QFileInfo(strPath).absoluteFilePath());
    if (url == m_urlHome && !m_pBrowser->document()->isEmpty())
        return true;
    m_urlHome = url;
    m_pBrowser->clearHistory();
    m_pBrowser->setSource(url);
    return !m_pBrowser->document()->isEmpty();
}

void CHelpWindow::keyPressEvent(QKeyEvent* pEvent) {
    // Esc closes the window, as it closes a dialog; the browser passes it up unused.
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CHelpWindow::OnAnchorClicked(const QUrl& url) {
    const QUrl target = m_pBrowser->source().resolved(url);
    // Pages of the guide and places in them; anything else is no part of the help.
    if (!target.isLocalFile())
        return;
    const QString strFile = target.toLocalFile();
    if (!QFileInfo(strFile).isFile())
        return;
    m_pBrowser->setSource(target);
}

void CHelpWindow::OnSourceChanged() {
    const QString strTitle = m_pBrowser->documentTitle();
    setWindowTitle(strTitle.isEmpty() ? LoadResString(AFX_IDS_APP_TITLE) : strTitle);
}
