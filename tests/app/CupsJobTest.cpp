// The spooler's watch of a job CUPS has taken, on the states a test gives it: a job dropped at
// once or a moment later is reported with its reason, never as printed.
#include "gdi/printer/CupsJob.h"
#include "gdi/printer/PrinterIds.h"
#include "res/Resource.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

CCupsJobState Known(ipp_jstate_t eState, bool bPrinterStopped = false) {
    CCupsJobState state;
    state.bKnown = true;
    state.eState = eState;
    state.bPrinterStopped = bPrinterStopped;
    return state;
}

CCupsJobState NoAnswer(ipp_status_t eStatus) {
    CCupsJobState state;
    state.eStatus = eStatus;
    return state;
}

TEST(CupsJob, AJobThatDoesNotGoOnIsReportedWithItsReason) {
    const QString strQueue = QStringLiteral("cards");
    const struct {
        const char* pszName;
        std::vector<CCupsJobState> states; // the last one stays
        bool bGoesOn;
        QString strReason;
        int nAsked; // how often the job's state was asked
    } cases[] = {
        {"aborted right after it was taken",
         {Known(IPP_JSTATE_ABORTED)},
         false,
         LoadResString(IDS_PRINT_JOB_ABORTED),
         1},
        {"aborted while it prints",
         {Known(IPP_JSTATE_PENDING), Known(IPP_JSTATE_PROCESSING), Known(IPP_JSTATE_ABORTED)},
         false,
         LoadResString(IDS_PRINT_JOB_ABORTED),
         3},
        {"cancelled", {Known(IPP_JSTATE_CANCELED)}, false, LoadResString(IDS_PRINT_JOB_ABORTED), 1},
        {"stopped",
         {Known(IPP_JSTATE_PENDING), Known(IPP_JSTATE_STOPPED)},
         false,
         LoadResString(IDS_PRINT_JOB_STOPPED).arg(strQueue),
         2},
        {"held for a stopped printer",
         {Known(IPP_JSTATE_PENDING, true)},
         false,
         LoadResString(IDS_PRINT_STOPPED).arg(strQueue),
         1},
        {"the server went away",
         {Known(IPP_JSTATE_PENDING), NoAnswer(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)},
         false,
         LoadResString(IDS_PRINT_NO_SPOOLER),
         2},
        {"completed", {Known(IPP_JSTATE_PENDING), Known(IPP_JSTATE_COMPLETED)}, true, QString(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        int nAsked = 0;
        QString strReason;
        const bool bGoesOn =
            WatchCupsJob([&] { return c.states[std::min(size_t(nAsked++), c.states.size() - 1)]; },
                         strQueue, kCupsJobSettleMs, &strReason);
        EXPECT_EQ(bGoesOn, c.bGoesOn);
        EXPECT_EQ(strReason, c.strReason);
        EXPECT_EQ(nAsked, c.nAsked);
    }
}

// A job that goes on without trouble is printing: the watch ends after the time it is given.
TEST(CupsJob, AJobThatGoesOnIsWatchedForItsTimeOnly) {
    int nAsked = 0;
    QString strReason;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(WatchCupsJob(
        [&] {
            ++nAsked;
            return Known(nAsked == 1 ? IPP_JSTATE_PENDING : IPP_JSTATE_PROCESSING);
        },
        QStringLiteral("cards"), 300, &strReason));
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_GT(nAsked, 2);
    EXPECT_EQ(strReason, QString());
}

} // namespace
