// Where a CUPS queue sends its jobs: the queue's device URI (usb://…, ipp://…, cups-pdf:/).
#pragma once

#include <QString>

// Empty when the queue is unknown or CUPS is not available.
QString PrinterDeviceUri(const QString& strQueue);
