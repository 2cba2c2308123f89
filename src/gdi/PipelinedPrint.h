// The print loop for a page device with each page composed on a second thread while the calling
// (main) thread paints the pages before it: reading the profile for a sheet then adds nothing
// to the time painting takes. The same pages, in the same order, as RunPrintLoop on a
// CPainterDC of the device.
#pragma once

#include "gdi/PageDevice.h"
#include "gdi/View.h"

bool RunPrintLoopPipelined(CView* pView, CPageDevice* pDevice, CPrintInfo* pInfo,
                           const std::function<bool(int nPage)>& fnPage = {});
