// Between a thread that composes pages and the main thread, which paints them and measures texts
// for the other: Qt's fonts belong to the thread that made them.
#pragma once

#include "gdi/ComposedPage.h"

#include <QSizeF>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class CPageChannel {
public:
    // Hands a composed page over once painting is at most kAhead pages behind, which keeps
    // memory flat; false once painting has failed.
    bool Push(CComposedPage page);
    // The text's size as the main thread measures it (FontMapper::MeasureText).
    QSizeF Measure(const LOGFONT& lf, const QString& str);
    // No more pages.
    void Close();
    bool Failed();

    // On the main thread: answers measuring and paints the pages with fnPaint (which may take
    // them) until Close; after a page fails, the pages still coming are dropped.
    void Serve(const std::function<bool(CComposedPage&)>& fnPaint);

private:
    static constexpr size_t kAhead = 8;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<CComposedPage> m_pages;
    bool m_bClosed = false;
    bool m_bFailed = false;
    bool m_bAsked = false;
    bool m_bAnswered = false;
    LOGFONT m_lfAsked;
    QString m_strAsked;
    QSizeF m_sizeAnswer;
};
