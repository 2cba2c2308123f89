/*
 * Checks a CUPS queue and hands it a finished PDF. Both methods return false with a text for the
 * user in *pReason, and leave *pReason alone on success. CheckQueue looks only at the queue's
 * state; Submit turns the printer's settings into CUPS options, sends the file, then looks the new
 * job up to see whether it survived. CUPS gets the queue name without its instance, while messages
 * show the full name.
 */
#include "app/CupsSpooler.h"

#include "res/Resource.h"
#include "res/ResourceIds.h"

#include <QByteArray>
#include <QList>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <cups/cups.h>
#include <utility>
#include <vector>

namespace {

// Where Qt's print dialog leaves the CUPS options it gathered (name, value, name, value …).
const auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A queue name without its instance ("queue/instance"), as CUPS takes it for a job.
QByteArray QueueOnly(const QString& strQueue) {
    // "office/draft" gives "office"; a name without a slash comes back whole.
    return strQueue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// Statuses that call for the same action by the user share a message, and any status not listed
// reads as a plain refusal.
QString ReasonForStatus(ipp_status_t status, const QString& strQueue) {
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return LoadResString(IDS_PRINT_NO_PRINTER).arg(strQueue);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return LoadResString(IDS_PRINT_NOT_ACCEPTING).arg(strQueue);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return LoadResString(IDS_PRINT_NO_SPOOLER);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        return LoadResString(IDS_PRINT_FORBIDDEN).arg(strQueue);
    default:
        return LoadResString(IDS_PRINT_REFUSED).arg(strQueue);
    }
}

} // namespace

bool CCupsSpooler::CheckQueue(const QString& strQueue, QString* pReason) {
    if (strQueue.isEmpty()) {
        *pReason = LoadResString(IDS_PRINT_NO_PRINTER).arg(strQueue);
        return false;
    }
    const QByteArray name = QueueOnly(strQueue);
    cups_dest_t* pDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!pDest) {
        // Read at once, since the next CUPS call replaces the last error. It tells an unreachable
        // spooler from an unknown queue.
        const ipp_status_t status = cupsLastError();
        *pReason = status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                       ? LoadResString(IDS_PRINT_NO_SPOOLER)
                       : LoadResString(IDS_PRINT_NO_PRINTER).arg(strQueue);
        return false;
    }
    // Both strings belong to pDest, so they are boiled down to bools before it is freed. An option
    // the queue does not report is null and counts as no obstacle.
    const char* pszState = cupsGetOption("printer-state", pDest->num_options, pDest->options);
    const char* pszAccepting =
        cupsGetOption("printer-is-accepting-jobs", pDest->num_options, pDest->options);
    const bool bStopped = pszState && QByteArray(pszState).toInt() == IPP_PSTATE_STOPPED;
    const bool bRefusing = pszAccepting && QByteArray(pszAccepting) == "false";
    cupsFreeDests(1, pDest);
    // A queue that is both refusing and stopped is reported as refusing.
    if (bRefusing) {
        *pReason = LoadResString(IDS_PRINT_NOT_ACCEPTING).arg(strQueue);
        return false;
    }
    if (bStopped) {
        *pReason = LoadResString(IDS_PRINT_STOPPED).arg(strQueue);
        return false;
    }
    return true;
}

bool CCupsSpooler::Submit(QPrinter* pPrinter, const QString& strPdf, const QString& strTitle,
                          QString* pReason) {
    const QString strQueue = pPrinter->printerName();
    // The options Qt's own engine gives a job, so that a job prints as it did through Qt.
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = pPrinter->pageLayout();
    options.push_back({"media", layout.pageSize().key().toUtf8()});
    const int nCopies = pPrinter->copyCount();
    // A single copy sends neither option, as collating matters only from two copies on.
    if (nCopies > 1) {
        options.push_back({"copies", QByteArray::number(nCopies)});
        if (pPrinter->collateCopies())
            options.push_back({"Collate", "True"});
    }
    const bool bPortrait = layout.orientation() == QPageLayout::Portrait;
    switch (pPrinter->duplex()) {
    case QPrinter::DuplexNone:
        options.push_back({"sides", "one-sided"});
        break;
    case QPrinter::DuplexAuto:
        // Automatic duplex turns on the long edge for portrait and on the short edge for
        // landscape, so the back is not upside down.
        options.push_back({"sides", bPortrait ? "two-sided-long-edge" : "two-sided-short-edge"});
        break;
    case QPrinter::DuplexLongSide:
        options.push_back({"sides", "two-sided-long-edge"});
        break;
    case QPrinter::DuplexShortSide:
        options.push_back({"sides", "two-sided-short-edge"});
        break;
    }
    if (!bPortrait)
        options.push_back({"landscape", ""});
    const QStringList extra =
        pPrinter->printEngine()->property(kCupsOptionsProperty).toStringList();
    // Names and values alternate, and a last name without a value is dropped: five entries give
    // two pairs.
    for (int i = 0; i + 1 < extra.size(); i += 2)
        options.push_back({extra[i].toUtf8(), extra[i + 1].toUtf8()});

    // These entries only point into the byte arrays of options, so options must be complete before
    // this loop and stay untouched until cupsPrintFile2 returns.
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (auto& option : options)
        cupsOptions.push_back({option.first.data(), option.second.data()});

    const QByteArray queue = QueueOnly(strQueue);
    // A path goes to the file system in the local encoding, unlike the queue and the title, which
    // CUPS takes as UTF-8.
    const QByteArray file = strPdf.toLocal8Bit();
    const QByteArray title = strTitle.toUtf8();
    const int nJob =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), file.constData(), title.constData(),
                       int(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data());
    // Job numbers start at 1; 0 means that CUPS did not take the job.
    if (nJob <= 0) {
        *pReason = ReasonForStatus(cupsLastError(), strQueue);
        return false;
    }

    // A queue can take a job and drop it at once (a stopped or vanished printer).
    cups_job_t* pJobs = nullptr;
    // Finished jobs are asked for too, because a dropped job is no longer among the active ones.
    const int nJobs =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &pJobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    // Holds when the job is not in the list or the list cannot be had: the job was accepted, so it
    // counts as sent.
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < nJobs; ++i) {
        if (pJobs[i].id == nJob)
            state = pJobs[i].state;
    }
    cupsFreeJobs(nJobs, pJobs);
    if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
        *pReason = LoadResString(IDS_PRINT_JOB_ABORTED);
        return false;
    }
    if (state == IPP_JSTATE_STOPPED) {
        *pReason = LoadResString(IDS_PRINT_STOPPED).arg(strQueue);
        return false;
    }
    return true;
}
