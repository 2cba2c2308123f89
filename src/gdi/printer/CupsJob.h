// The watch of a job CUPS has taken, apart from the requests that ask for its state, so that the
// states it goes through can be given to it (made with the spooler, CupsSpooler.cpp).
#pragma once

#include <QString>
#include <cups/ipp.h>
#include <functional>

// What CUPS says of a job when asked.
struct CCupsJobState {
    bool bKnown = false;                  // the server answered with the job's state
    ipp_status_t eStatus = IPP_STATUS_OK; // what it answered instead
    ipp_jstate_t eState = IPP_JSTATE_PENDING;
    bool bPrinterStopped = false; // held back for a stopped printer
};

// How long a job is watched after CUPS took it.
constexpr qint64 kCupsJobSettleMs = 3000;

// A queue can take a job and drop it a moment later (a filter or the backend fails, the printer
// stops): the job's state is asked of fnState until the job completes, fails, or has gone on
// without trouble for nSettleMs. False with the reason, worded for the user, when it did not go
// on.
bool WatchCupsJob(const std::function<CCupsJobState()>& fnState, const QString& strQueue,
                  qint64 nSettleMs, QString* pReason);
