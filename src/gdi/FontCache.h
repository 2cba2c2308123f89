// A bounded cache for what text drawing would otherwise work out again for every card: mapped
// fonts and shaped texts. Only the most recently used entries are kept, so memory stays flat
// however many pages are drawn.
#pragma once

#include "wintypes/WinTypes.h"

#include <QHash>
#include <QString>
#include <list>
#include <utility>

template <class TKey, class TValue> class CLruCache {
public:
    explicit CLruCache(qsizetype nCapacity) : m_nCapacity(nCapacity > 0 ? nCapacity : 1) {}

    // The value for key, now the most recently used one, or nullptr. The pointer is valid until
    // the next Insert.
    const TValue* Find(const TKey& key) {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, *it);
        return &(*it)->second;
    }

    // Stores value for key, in place of an older value, and drops the least recently used entry
    // when there are more than the capacity.
    const TValue& Insert(const TKey& key, TValue value) {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_entries.erase(*it);
            m_index.erase(it);
        }
        m_entries.emplace_front(key, std::move(value));
        m_index.insert(key, m_entries.begin());
        if (m_entries.size() > size_t(m_nCapacity)) {
            m_index.remove(m_entries.back().first);
            m_entries.pop_back();
        }
        return m_entries.front().second;
    }

    qsizetype Size() const { return m_index.size(); }
    qsizetype Capacity() const { return m_nCapacity; }
    void Clear() {
        m_index.clear();
        m_entries.clear();
    }

private:
    using CEntries = std::list<std::pair<TKey, TValue>>;
    qsizetype m_nCapacity;
    CEntries m_entries; // most recently used first
    QHash<TKey, typename CEntries::iterator> m_index;
};

// Every field counts: two LOGFONTs that differ anywhere may map to different fonts.
inline size_t qHash(const LOGFONT& lf, size_t nSeed = 0) {
    return qHashMulti(nSeed, lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation,
                      lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
                      lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily,
                      lf.lfFaceName);
}

// A text in a font, the key of what is measured or shaped once per text.
struct CTextKey {
    LOGFONT lf;
    QString str;
    bool operator==(const CTextKey&) const = default;
};

inline size_t qHash(const CTextKey& key, size_t nSeed = 0) {
    return qHashMulti(nSeed, key.lf, key.str);
}
