/*
 * Two threads meet here under one mutex and one condition variable. Push queues pages and Measure
 * posts a question, while Serve loops on the other side, answering and painting with the lock
 * released. Serve returns once Close was called and the queue is empty, so pages pushed earlier
 * are still taken out.
 */
#include "gdi/PageChannel.h"

#include "gdi/FontMapper.h"

bool CPageChannel::Push(CComposedPage page) {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_pages.size() < kAhead || m_bFailed; });
    if (m_bFailed)
        return false;
    m_pages.push_back(std::move(page));
    // Each side is woken only when it may be waiting: a wake-up is a system call.
    if (m_pages.size() == 1)
        m_cv.notify_all();
    return true;
}

QSizeF CPageChannel::Measure(const LOGFONT& lf, const QString& str) {
    std::unique_lock lock(m_mutex);
    m_lfAsked = lf;
    m_strAsked = str;
    m_bAsked = true;
    m_cv.notify_all();
    // There is one slot for the question and its answer, so only one thread may measure at a time.
    m_cv.wait(lock, [&] { return m_bAnswered; });
    m_bAnswered = false;
    return m_sizeAnswer;
}

void CPageChannel::Close() {
    const std::lock_guard lock(m_mutex);
    m_bClosed = true;
    m_cv.notify_all();
}

bool CPageChannel::Failed() {
    const std::lock_guard lock(m_mutex);
    return m_bFailed;
}

void CPageChannel::Serve(const std::function<bool(CComposedPage&)>& fnPaint) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [&] { return m_bAsked || !m_pages.empty() || m_bClosed; });
        if (m_bAsked) {
            m_bAsked = false;
            const LOGFONT lf = m_lfAsked;
            const QString str = m_strAsked;
            lock.unlock();
            const QSizeF size = FontMapper::MeasureText(lf, str);
            lock.lock();
            m_sizeAnswer = size;
            m_bAnswered = true;
            m_cv.notify_all();
        } else if (!m_pages.empty()) {
            CComposedPage page = std::move(m_pages.front());
            m_pages.pop_front();
            // A Push blocked at 8 pages is woken when 4 remain, so it can add several per wake-up.
            if (m_pages.size() == kAhead / 2)
                m_cv.notify_all();
            // After a failure pages are still popped, so that Close can end the loop.
            if (m_bFailed)
                continue;
            lock.unlock();
            const bool bOk = fnPaint(page);
            lock.lock();
            if (!bOk) {
                m_bFailed = true;
                m_cv.notify_all();
            }
        } else {
            return;
        }
    }
}
