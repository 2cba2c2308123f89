// The box shown while pages go to the printer: centred lines naming the document, the printer,
// its port and the page being printed (res/data/print/progress.json), and a Cancel button.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;

class CPrintProgressDlg : public QDialog {
    Q_OBJECT
public:
    CPrintProgressDlg(QWidget* pParent, const QString& strCaption, const QString& strDocument,
                      const QString& strPrinter, const QString& strPort);

    // Shows "ﾍﾟｰｼﾞ n" (string 61507).
    void SetPage(int nPage);
    bool IsCancelled() const { return m_bCancelled; }
    // The texts of the lines, top to bottom.
    QStringList GetLines() const;
    QPushButton* GetCancelButton() const { return m_pCancel; }

protected:
    void reject() override;

private:
    std::vector<QLabel*> m_lines;
    QLabel* m_pPage = nullptr;
    QPushButton* m_pCancel = nullptr;
    bool m_bCancelled = false;
};
