/*
 * Checks a CUPS queue, hands it a finished PDF and turns a failure into a reason for the user.
 * Submit translates the printer's settings into CUPS options and sends the file, then WatchCupsJob
 * polls QueryJob until the job's fate is clear enough. Failed requests pass their status through
 * ReasonForStatus, while CheckQueue and the watch word the states they recognise themselves. The
 * libcups calls share the default connection and its last error, so cupsLastError has to be read
 * before another request replaces it.
 */
#include "gdi/printer/CupsSpooler.h"

#include "gdi/printer/CupsJob.h"
#include "gdi/printer/PrinterIds.h"
#include "res/Resource.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <QThread>
#include <cups/cups.h>
#include <utility>
#include <vector>

namespace {

// Where Qt's print dialog leaves the CUPS options it gathered (name, value, name, value …).
const auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// How often a job is asked after.
constexpr unsigned long kJobPollMs = 50;

// A queue name without its instance ("queue/instance"), as CUPS takes it for a job.
QByteArray QueueOnly(const QString& strQueue) {
    // "office/draft" gives "office"; a name without a slash comes back whole. Messages keep the
    // full strQueue.
    return strQueue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// Whether the CUPS server the program uses takes a connection.
bool SpoolerAnswers() {
    // Opens a connection of its own just to see whether one can be made, waiting at most 5000 ms,
    // and closes it without sending a request.
    http_t* pHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 5000, nullptr);
    if (!pHttp)
        return false;
    httpClose(pHttp);
    return true;
}

// Statuses without a case of their own end in the general "refused" text, so a reason is set for
// any status.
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

// What the server says of the job.
CCupsJobState QueryJob(const QByteArray& queue, int nJob) {
    ipp_t* pRequest = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char szUri[HTTP_MAX_URI];
    // The URI only names the queue, with characters such as spaces escaped; the request itself
    // travels over the default connection, so "localhost" does not choose the server.
    httpAssembleURIf(HTTP_URI_CODING_ALL, szUri, sizeof(szUri), "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.constData());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, szUri);
    ippAddInteger(pRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
    static const char* const s_apszWanted[] = {"job-state", "job-state-reasons"};
    ippAddStrings(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  s_apszWanted);
    CCupsJobState state;
    // cupsDoRequest frees pRequest whether it succeeds or not, so only the response is deleted
    // here.
    ipp_t* pResponse = cupsDoRequest(CUPS_HTTP_DEFAULT, pRequest, "/");
    if (!pResponse) {
        state.eStatus = cupsLastError();
        return state;
    }
    // IPP's success codes lie at the low end of the range, up to this one. A success without a
    // job-state attribute still leaves bKnown false.
    const bool bAnswered = ippGetStatusCode(pResponse) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    ipp_attribute_t* pJobState = ippFindAttribute(pResponse, "job-state", IPP_TAG_ENUM);
    if (bAnswered && pJobState) {
        state.bKnown = true;
        state.eState = ipp_jstate_t(ippGetInteger(pJobState, 0));
    }
    if (ipp_attribute_t* pReasons =
            ippFindAttribute(pResponse, "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(pReasons); ++i) {
            // A job can carry several reasons at once, so the whole list is scanned. The
            // QByteArray makes this a comparison of text, not of pointers.
            if (QByteArray(ippGetString(pReasons, i, nullptr)) == "printer-stopped")
                state.bPrinterStopped = true;
        }
    }
    ippDelete(pResponse);
    if (!state.bKnown)
        state.eStatus = cupsLastError();
    return state;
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
        // libcups says "not found" for a server it cannot reach, too.
        const ipp_status_t status = cupsLastError();
        *pReason = status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || !SpoolerAnswers()
                       ? LoadResString(IDS_PRINT_NO_SPOOLER)
                       : LoadResString(IDS_PRINT_NO_PRINTER).arg(strQueue);
        return false;
    }
    const char* pszState = cupsGetOption("printer-state", pDest->num_options, pDest->options);
    const char* pszAccepting =
        cupsGetOption("printer-is-accepting-jobs", pDest->num_options, pDest->options);
    // Option values are text: "5" becomes 5, which is IPP_PSTATE_STOPPED. An option that is absent
    // leaves its flag false and does not hold the queue back.
    const bool bStopped = pszState && QByteArray(pszState).toInt() == IPP_PSTATE_STOPPED;
    const bool bRefusing = pszAccepting && QByteArray(pszAccepting) == "false";
    // pszState and pszAccepting point into pDest's options, so both flags must be worked out
    // before this call.
    cupsFreeDests(1, pDest);
    // Comes before the stopped test, so a queue that is both stopped and refusing is reported as
    // not accepting jobs.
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

bool CCupsSpooler::CanPrintTwoSided(const QString& strQueue) {
    const QByteArray name = QueueOnly(strQueue);
    cups_dest_t* pDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    // A queue that cannot be asked is left to CheckQueue to report.
    if (!pDest)
        return true;
    bool bTwoSided = true;
    if (cups_dinfo_t* pInfo = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, pDest)) {
        // Once the queue's details are available the answer turns to false, and a "two-sided-"
        // value must be found to make it true again. Without details the initial true stands.
        bTwoSided = false;
        if (ipp_attribute_t* pSides =
                cupsFindDestSupported(CUPS_HTTP_DEFAULT, pDest, pInfo, CUPS_SIDES)) {
            for (int i = 0; i < ippGetCount(pSides); ++i) {
                if (QByteArray(ippGetString(pSides, i, nullptr)).startsWith("two-sided-"))
                    bTwoSided = true;
            }
        }
        cupsFreeDestInfo(pInfo);
    }
    cupsFreeDests(1, pDest);
    return bTwoSided;
}

bool CCupsSpooler::Submit(QPrinter* pPrinter, const QString& strPdf, const QString& strTitle,
                          QString* pReason) {
    const QString strQueue = pPrinter->printerName();
    // The options Qt's own engine gives a job, so that a job prints as it did through Qt.
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = pPrinter->pageLayout();
    options.push_back({"media", layout.pageSize().key().toUtf8()});
    const int nCopies = pPrinter->copyCount();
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
        // The automatic choice binds on the long edge for portrait and on the short edge for
        // landscape.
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
    // Names sit at even positions and values at odd ones; five entries give two pairs, and the
    // name left over is ignored.
    for (int i = 0; i + 1 < extra.size(); i += 2)
        options.push_back({extra[i].toUtf8(), extra[i + 1].toUtf8()});

    // cups_option_t holds bare pointers into the byte arrays of options, so options must neither
    // change nor go away between here and the end of cupsPrintFile2.
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (auto& option : options)
        cupsOptions.push_back({option.first.data(), option.second.data()});

    const QByteArray queue = QueueOnly(strQueue);
    // The path is encoded as the file system expects, while the title is text for CUPS and goes as
    // UTF-8.
    const QByteArray file = strPdf.toLocal8Bit();
    const QByteArray title = strTitle.toUtf8();
    const int nJob =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), file.constData(), title.constData(),
                       int(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data());
    // Job ids are positive; 0 means CUPS took no job, and the last error then tells why.
    if (nJob <= 0) {
        *pReason = ReasonForStatus(cupsLastError(), strQueue);
        return false;
    }

    // The lambda holds queue by reference, which works because WatchCupsJob calls it only before
    // returning.
    return WatchCupsJob([&queue, nJob] { return QueryJob(queue, nJob); }, strQueue,
                        kCupsJobSettleMs, pReason);
}

bool WatchCupsJob(const std::function<CCupsJobState()>& fnState, const QString& strQueue,
                  qint64 nSettleMs, QString* pReason) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const CCupsJobState state = fnState();
        if (!state.bKnown) {
            *pReason = ReasonForStatus(state.eStatus, strQueue);
            return false;
        }
        if (state.eState == IPP_JSTATE_COMPLETED)
            return true;
        if (state.eState == IPP_JSTATE_CANCELED || state.eState == IPP_JSTATE_ABORTED) {
            *pReason = LoadResString(IDS_PRINT_JOB_ABORTED);
            return false;
        }
        if (state.eState == IPP_JSTATE_STOPPED) {
            *pReason = LoadResString(IDS_PRINT_JOB_STOPPED).arg(strQueue);
            return false;
        }
        // A job waiting for a stopped printer can itself still be pending, so its own state would
        // not reveal this.
        if (state.bPrinterStopped) {
            *pReason = LoadResString(IDS_PRINT_STOPPED).arg(strQueue);
            return false;
        }
        // Tested after the states, so fnState is asked at least once even when nSettleMs is 0. A
        // job still pending, held or processing by now counts as accepted.
        if (timer.elapsed() >= nSettleMs)
            return true;
        // The window keeps painting while it waits; what the user does waits with the job.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(kJobPollMs));
        // processEvents returns as soon as no events are left, so this sleep is what sets the pace
        // and keeps the loop from flooding the server.
        QThread::msleep(kJobPollMs);
    }
}
