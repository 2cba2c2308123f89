// Print jobs handed to CUPS through libcups, with the queue's answer read back: a queue that is
// missing, stopped or not accepting jobs, or a job refused or dropped at once, is reported.
#pragma once

#include "gdi/printer/PrintSpooler.h"

class CCupsSpooler : public CPrintSpooler {
public:
    bool CheckQueue(const QString& strQueue, QString* pReason) override;
    // The queue's "sides-supported": a queue that names no two-sided value prints one side.
    bool CanPrintTwoSided(const QString& strQueue) override;
    bool Submit(QPrinter* pPrinter, const QString& strPdf, const QString& strTitle,
                QString* pReason) override;
};
