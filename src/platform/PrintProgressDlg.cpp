/*
 * Builds the progress box from a JSON template, one centred label for each entry of its lines,
 * with placeholders replaced by the job's texts. The box does not stop the job itself: cancelling
 * sets a flag that the printing code has to poll through IsCancelled, and that code also hides the
 * box.
 */
#include "platform/PrintProgressDlg.h"

#include "gdi/StringFormat.h"
#include "platform/FrameworkIds.h"
#include "res/Resource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The window hints ask for a title but no close button.
CPrintProgressDlg::CPrintProgressDlg(QWidget* pParent, const QString& strCaption,
                                     const QString& strDocument, const QString& strPrinter,
                                     const QString& strPort)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(strCaption);
    setModal(true);
    // A template that cannot be parsed gives an empty object: no lines and a button without text,
    // but no failure.
    const QJsonObject tmpl =
        QJsonDocument::fromJson(LoadResData(QStringLiteral("print/progress.json"))).object();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(2);
    pLayout->setContentsMargins(24, 12, 24, 12);
    // A placeholder is replaced only if it is the entire line; other text is shown as it stands.
    // The page line shows its raw placeholder until SetPage is called, so call that before the box
    // is shown.
    for (const QJsonValue& value : tmpl.value(QStringLiteral("lines")).toArray()) {
        QString strLine = value.toString();
        auto* pLabel = new QLabel(this);
        pLabel->setAlignment(Qt::AlignCenter);
        if (strLine == QStringLiteral("{document}"))
            strLine = strDocument;
        else if (strLine == QStringLiteral("{printer}"))
            strLine = strPrinter;
        else if (strLine == QStringLiteral("{port}"))
            strLine = LoadResString(AFX_IDS_PRINTONPORT).replace(QStringLiteral("%1"), strPort);
        else if (strLine == QStringLiteral("{page}"))
            m_pPage = pLabel;
        pLabel->setText(strLine);
        pLayout->addWidget(pLabel);
        m_lines.push_back(pLabel);
    }
    pLayout->addSpacing(8);
    m_pCancel = new QPushButton(tmpl.value(QStringLiteral("cancel")).toString(), this);
    m_pCancel->setDefault(true);
    pLayout->addWidget(m_pCancel, 0, Qt::AlignCenter);
    connect(m_pCancel, &QPushButton::clicked, this, &CPrintProgressDlg::reject);
    setMinimumWidth(260);
}

// Does nothing if the template has no page line.
void CPrintProgressDlg::SetPage(int nPage) {
    if (m_pPage)
        m_pPage->setText(FormatUnsigned(LoadResString(AFX_IDS_PRINTPAGENUM), {unsigned(nPage)}));
}

QStringList CPrintProgressDlg::GetLines() const {
    QStringList lines;
    for (const QLabel* pLabel : m_lines)
        lines << pLabel->text();
    return lines;
}

// The button and the Escape key both end up here. The base class is not called, since it would
// close the box while a page is still being drawn.
void CPrintProgressDlg::reject() {
    // The job ends at the next page; the box goes when the job does.
    m_bCancelled = true;
    m_pCancel->setEnabled(false);
}
