/*
 * Looks up a queue's device URI among the options CUPS lists for it, or returns an empty string
 * when built without CUPS.
 */
#include "gdi/printer/PrinterPort.h"

#ifdef ZARVOK_HAVE_CUPS
#include <cups/cups.h>
#endif

QString PrinterDeviceUri(const QString& strQueue) {
#ifdef ZARVOK_HAVE_CUPS
    if (strQueue.isEmpty())
        return {};
    const QByteArray name = strQueue.toUtf8();
    cups_dest_t* pDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!pDest)
        return {};
    const char* pszUri = cupsGetOption("device-uri", pDest->num_options, pDest->options);
    // Copied before cupsFreeDests, which releases the memory pszUri points to.
    const QString strUri = pszUri ? QString::fromUtf8(pszUri) : QString();
    cupsFreeDests(1, pDest);
    return strUri;
#else
    (void)strQueue;
    return {};
#endif
}
