// Hands a finished print file to the system's spooler and tells whether it got there. Qt's own
// printer engine drops the spooler's answer, so a refused job would vanish without a word.
#pragma once

#include <QString>

class QPrinter;

class CPrintSpooler {
public:
    virtual ~CPrintSpooler() = default;
    // Whether the queue can take a job now; otherwise *pReason says why, for the user.
    virtual bool CheckQueue(const QString& strQueue, QString* pReason) = 0;
    // Whether the queue prints on both faces of the paper; true when it cannot be told, so that
    // the question goes to the printer.
    virtual bool CanPrintTwoSided(const QString& strQueue) {
        (void)strQueue;
        return true;
    }
    // Submits the PDF file strPdf to pPrinter's queue with its settings (copies, sides, the
    // options of the print dialog); false, with *pReason, when the job did not reach the queue
    // or the queue dropped it at once.
    virtual bool Submit(QPrinter* pPrinter, const QString& strPdf, const QString& strTitle,
                        QString* pReason) = 0;
};
