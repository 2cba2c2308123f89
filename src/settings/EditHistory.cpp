/*
 * Records the changes a profile store reports, groups them into steps, and writes the old or new
 * values back for Undo and Redo. Attach sets OnChanges as the store's observer; changes go into
 * the step opened by BeginStep, or else form a step of their own or join the last one when they
 * touch the same thing. SubjectOf finds what a step is about by looking its keys up in the schema,
 * and that subject also decides what may join. Apply checks a whole step against the store before
 * writing any of it, and m_bApplying keeps its own writes out of the history.
 */
#include "settings/EditHistory.h"

#include "settings/ItemNames.h"
#include "settings/ProfileKeys.h"

#include <algorithm>

namespace {

using namespace ProfileKeys;

// The program's own settings, not the design: the zoom, the unit mode.
const QString kSettingsSection = QStringLiteral("Settings");
// Names a section here, but SubjectOf also looks for it as a key of the option section.
const QString kListSection = QStringLiteral("CurSetting");
const QString kListKey = QStringLiteral("Titles");

// Section and key names match without regard to case, so each comparison of such names here goes
// through this function; a plain == would split one key into two.
bool SameName(const QString& strA, const QString& strB) {
    return strA.compare(strB, Qt::CaseInsensitive) == 0;
}

bool IsSection(const CKey& key, const QString& strSection) {
    switch (key.eSection) {
    case ESection::Option:
        return SameName(strSection, kOption);
    case ESection::PrintMode:
        return SameName(strSection, kPrintMode);
    case ESection::Title:
        // Titles have no fixed names, so any section other than the two known ones passes as a
        // title's.
        return !SameName(strSection, kOption) && !SameName(strSection, kPrintMode);
    }
    return false;
}

// The schema's key for a profile key, with what precedes its own name (an item's name,
// "Line2", "Picture1"); nullptr when the schema does not know it.
const CKey* FindKey(const QString& strSection, const QString& strKey, QString* pstrOwner) {
    // Keys with a fixed name come first. They belong to no item, line or picture, so the owner is
    // emptied.
    for (const CKey* pKey : WholeKeys()) {
        if (IsSection(*pKey, strSection) && SameName(pKey->strName, strKey)) {
            pstrOwner->clear();
            return pKey;
        }
    }
    // The remaining keys, built from an item's name or a number, are looked for only in title
    // sections. When nothing is found, *pstrOwner is left as it was.
    if (SameName(strSection, kOption) || SameName(strSection, kPrintMode))
        return nullptr;
    for (const QString& strItem : ItemNames()) {
        for (const CKey* pKey : ItemKeys()) {
            if (SameName(pKey->ForItem(strItem), strKey)) {
                *pstrOwner = strItem;
                return pKey;
            }
        }
    }
    for (int n = 1; n <= kDecorationLineCount; ++n) {
        for (const CKey* pKey : LineKeys()) {
            if (SameName(pKey->ForLine(n), strKey)) {
                *pstrOwner = QString::number(n);
                return pKey;
            }
        }
    }
    for (int n = 1; n <= kPictureCount; ++n) {
        for (const CKey* pKey : PictureKeys()) {
            if (SameName(pKey->ForPicture(n), strKey)) {
                *pstrOwner = QString::number(n);
                return pKey;
            }
        }
    }
    return nullptr;
}

// A template so that one search serves both const and changeable lists; the return type follows
// the list, and the expression in decltype is never run, so an empty list is fine. The pointer
// leads into the vector and is good only until the vector grows.
template <typename TChanges>
auto FindChange(TChanges& changes, const QString& strSection, const QString& strKey)
    -> decltype(&changes.front()) {
    for (auto& change : changes) {
        if (SameName(change.strSection, strSection) && SameName(change.strKey, strKey))
            return &change;
    }
    return nullptr;
}

// A later write of a key already in the step only moves the value it ends with.
void Merge(std::vector<CEditHistory::CChange>& into,
           const std::vector<CEditHistory::CChange>& from) {
    // The first write's old value stays: 10 to 12 followed by 12 to 15 becomes 10 to 15, and one
    // undo goes back to 10.
    for (const CEditHistory::CChange& change : from) {
        if (CEditHistory::CChange* pOld = FindChange(into, change.strSection, change.strKey))
            pOld->strNew = change.strNew;
        else
            into.push_back(change);
    }
}

bool HasAllKeys(const std::vector<CEditHistory::CChange>& of,
                const std::vector<CEditHistory::CChange>& in) {
    return std::all_of(of.begin(), of.end(), [&](const CEditHistory::CChange& change) {
        return FindChange(in, change.strSection, change.strKey) != nullptr;
    });
}

// Values and order do not count, only that each list has all the keys of the other.
bool SameKeys(const std::vector<CEditHistory::CChange>& a,
              const std::vector<CEditHistory::CChange>& b) {
    return HasAllKeys(a, b) && HasAllKeys(b, a);
}

} // namespace

// The observer holds a pointer to this object, so it has to be taken off first. The store must
// therefore still exist at this point.
CEditHistory::~CEditHistory() {
    if (m_pStore)
        m_pStore->SetChangeObserver({});
}

// The former store is released before the new one is watched, and its steps are dropped, since
// their values mean nothing in another file. A null store only detaches.
void CEditHistory::Attach(CProfileStore* pStore) {
    if (m_pStore)
        m_pStore->SetChangeObserver({});
    m_pStore = pStore;
    if (m_pStore)
        m_pStore->SetChangeObserver(
            [this](const QString& strSection, const std::vector<CProfileStore::CChange>& changes) {
                OnChanges(strSection, changes);
            });
    Clear();
}

// The nesting depth is kept: a step begun earlier still needs its EndStep, and will hold only what
// was written after this call.
void CEditHistory::Clear() {
    m_undo.clear();
    m_redo.clear();
    m_open = CStep();
    m_bBoundary = true;
}

// At least one step is kept. The front of m_undo is the oldest step, and the front of m_redo is
// the one that would be redone last, so the steps nearest to the present state survive.
void CEditHistory::SetLimit(int nSteps) {
    m_nLimit = std::max(1, nSteps);
    while (int(m_undo.size()) > m_nLimit)
        m_undo.pop_front();
    while (int(m_redo.size()) > m_nLimit)
        m_redo.pop_front();
}

void CEditHistory::OnChanges(const QString& strSection,
                             const std::vector<CProfileStore::CChange>& changes) {
    if (m_bApplying || SameName(strSection, kSettingsSection))
        return;
    std::vector<CChange> real;
    // A key that did not exist counts as changed even when it is created empty.
    for (const CProfileStore::CChange& change : changes) {
        // A value written again as it was changes nothing to take back.
        if (change.bHadValue && change.strOld == change.strNew)
            continue;
        real.push_back({strSection, change.strKey, change.bHadValue, change.strOld, change.strNew});
    }
    if (real.empty())
        return;
    // The steps to redo expect the file as undo left it, so a real change ends them. A write that
    // changes nothing has returned above and keeps them.
    m_redo.clear();
    // Between BeginStep and EndStep changes only pile up here; the step reaches m_undo in EndStep.
    if (m_nDepth > 0) {
        Merge(m_open.changes, real);
        return;
    }
    CStep step;
    step.changes = std::move(real);
    step.subject = SubjectOf(step.changes);
    // Joining the last step needs three things: no boundary since it was pushed, a step to join,
    // and one not made by BeginStep and EndStep.
    if (!m_bBoundary && !m_undo.empty() && !m_undo.back().bExplicit) {
        CStep& last = m_undo.back();
        const bool bSameSection =
            std::all_of(
                step.changes.begin(), step.changes.end(),
                [&](const CChange& change) { return SameName(change.strSection, strSection); }) &&
            std::all_of(last.changes.begin(), last.changes.end(), [&](const CChange& change) {
                return SameName(change.strSection, strSection);
            });
        // A known subject is enough to join, so an item's text typed as A, AB, ABC becomes one
        // step. Subjects of kind Other say nothing about what was edited, so there the keys must
        // be the same.
        const bool bSameThing = last.subject.eKind != CEditSubject::Other
                                    ? last.subject == step.subject
                                    : SameKeys(last.changes, step.changes);
        if (bSameSection && bSameThing) {
            Merge(last.changes, step.changes);
            last.subject = SubjectOf(last.changes);
            return;
        }
    }
    Push(std::move(step));
    // From here on a following write may join this step, until EndStep, Apply or Clear sets the
    // boundary again.
    m_bBoundary = false;
}

void CEditHistory::Push(CStep step) {
    m_undo.push_back(std::move(step));
    while (int(m_undo.size()) > m_nLimit)
        m_undo.pop_front();
}

// Calls may nest, and only the outermost starts a new step. The first name that is not empty
// stays: an outer step without a name takes the inner one's.
void CEditHistory::BeginStep(const QString& strName) {
    if (m_nDepth++ == 0)
        m_open = CStep();
    if (m_open.strName.isEmpty())
        m_open.strName = strName;
}

void CEditHistory::EndStep() {
    // A call without a BeginStep is ignored and does not push the depth below zero; an inner call
    // only lowers it.
    if (m_nDepth == 0 || --m_nDepth > 0)
        return;
    CStep step = std::move(m_open);
    m_open = CStep();
    // Whatever comes next is a step of its own.
    m_bBoundary = true;
    // A step in which nothing changed leaves no entry, though the boundary above still holds.
    if (step.changes.empty())
        return;
    step.bExplicit = true;
    step.subject = SubjectOf(step.changes);
    Push(std::move(step));
}

int CEditHistory::AddListener(std::function<void()> fn) {
    // Numbers only count up, so a removed listener's number is not given to a later one.
    const int nID = m_nNextListener++;
    m_listeners[nID] = std::move(fn);
    return nID;
}

void CEditHistory::RemoveListener(int nID) {
    m_listeners.erase(nID);
}

CEditHistory::EResult CEditHistory::Undo(QString* pstrWhere) {
    if (m_undo.empty() || !m_pStore)
        return Nothing;
    // The step changes sides only when Done. After Refused or Failed it stays where it is and can
    // be tried again.
    const EResult eResult = Apply(m_undo.back(), true, pstrWhere);
    if (eResult == Done) {
        m_redo.push_back(std::move(m_undo.back()));
        m_undo.pop_back();
    }
    return eResult;
}

CEditHistory::EResult CEditHistory::Redo(QString* pstrWhere) {
    if (m_redo.empty() || !m_pStore)
        return Nothing;
    // The mirror of Undo: the back of m_redo is the step undone last, so steps return in the order
    // they were first made.
    const EResult eResult = Apply(m_redo.back(), false, pstrWhere);
    if (eResult == Done) {
        m_undo.push_back(std::move(m_redo.back()));
        m_redo.pop_back();
    }
    return eResult;
}

CEditHistory::EResult CEditHistory::Apply(CStep& step, bool bUndo, QString* pstrWhere) {
    // Whatever the result, the next write starts a step of its own instead of joining one from
    // before the undo or redo.
    m_bBoundary = true;
    // What is still queued is part of what the file will hold: the check reads it written.
    m_pStore->WaitForQueuedWrites();
    // Every key is checked before the first write, so a refused step has written nothing. One
    // value changed elsewhere refuses the whole step.
    for (const CChange& change : step.changes) {
        // A missing key and an empty value both come out as empty text, so presence is asked for
        // separately.
        const bool bThere = m_pStore->HasKey(change.strSection, change.strKey);
        const QString strNow =
            bThere ? m_pStore->GetProfileStringWhole(change.strSection, change.strKey, {})
                   : QString();
        // Undo finds what the step wrote; redo what undo wrote back, or no key at all for one
        // the step created and undo could not remove.
        const bool bAsLeft = bUndo ? bThere && strNow == change.strNew
                                   : (change.bHadOld ? bThere && strNow == change.strOld : !bThere);
        if (!bAsLeft) {
            // Names the first key that does not match. Both parts are filled in by one arg call,
            // so a "%1" inside a section name is not taken for a place to fill.
            if (pstrWhere)
                *pstrWhere = QStringLiteral("[%1] %2").arg(change.strSection, change.strKey);
            return Refused;
        }
    }
    // One write per section, in the order the step first wrote them.
    std::vector<QString> sections;
    for (const CChange& change : step.changes) {
        if (std::none_of(sections.begin(), sections.end(),
                         [&](const QString& str) { return SameName(str, change.strSection); }))
            sections.push_back(change.strSection);
    }
    bool bOk = true;
    // Makes OnChanges ignore the writes below; otherwise an undo would be recorded as a new edit
    // and clear m_redo.
    m_bApplying = true;
    for (const QString& strSection : sections) {
        std::vector<std::pair<QString, QString>> entries;
        for (CChange& change : step.changes) {
            if (!SameName(change.strSection, strSection))
                continue;
            if (!bUndo) {
                entries.emplace_back(change.strKey, change.strNew);
                continue;
            }
            // The step created this key. If it wrote 5 to an Int key, undo writes empty text and
            // notes that as the old value, so the check in a later redo compares with what is
            // really there.
            if (!change.bHadOld) {
                // The store cannot remove a key: it gets what a reader takes for none, which
                // redo then expects to find.
                change.strOld = AbsentValue(change.strSection, change.strKey);
                change.bHadOld = true;
            }
            entries.emplace_back(change.strKey, change.strOld);
        }
        // The write stands before bOk, so a failure in one section does not keep the others from
        // being written.
        bOk = m_pStore->WriteProfileStrings(strSection, entries) && bOk;
    }
    // The flag is lowered only after the queue is empty, so a change reported while it drains is
    // still ignored.
    m_pStore->WaitForQueuedWrites();
    m_bApplying = false;
    // Listeners hear only of a step that was fully written.
    if (!bOk)
        return Failed;
    // A listener may remove itself.
    const auto listeners = m_listeners;
    for (const auto& [nID, fn] : listeners)
        fn();
    return Done;
}

QString CEditHistory::AbsentValue(const QString& strSection, const QString& strKey) {
    QString strOwner;
    const CKey* pKey = FindKey(strSection, strKey, &strOwner);
    // An empty Int reads as its default (one that depends on another key, too); the others
    // read their default only from its text.
    if (!pKey || pKey->eType == EType::Int)
        return QString();
    return pKey->strDefault;
}

CEditSubject CEditHistory::SubjectOf(const QString& strSection, const QString& strKey,
                                     const QString& strNew) {
    // The list of titles is recognised in two places, before the schema is asked at all.
    if ((SameName(strSection, kListSection) && SameName(strKey, kListKey)) ||
        (SameName(strSection, kOption) && SameName(strKey, kListSection)))
        return {CEditSubject::TitleList, {}};
    QString strOwner;
    const CKey* pKey = FindKey(strSection, strKey, &strOwner);
    if (!pKey)
        return {};
    // Keys are compared by address, not by name: this relies on the schema's lists pointing to
    // these same key objects.
    if (pKey == &kCurTitleKey)
        return {CEditSubject::CurTitle, {}};
    if (pKey == &kGuideColorKey)
        return {CEditSubject::GuideColor, {}};
    // The one subject that depends on the value written: an empty file name turns merging off.
    if (pKey == &kMergeFileKey)
        return {strNew.isEmpty() ? CEditSubject::MergeOff : CEditSubject::MergeList, {}};
    // These keys belong to the title as a whole, so FindKey gives no owner; the item's name is
    // supplied here.
    if (pKey == &kSerialInitialKey || pKey == &kSerialMaxKey)
        return {CEditSubject::ItemText, SerialItemName()};
    if (pKey == &kQrKey || pKey == &kQrTextKey || pKey == &kQrXKey || pKey == &kQrYKey ||
        pKey == &kQrSizeKey || pKey == &kQrLevelKey)
        return {CEditSubject::QrCode, {}};
    if (pKey == &kItemTextKey)
        return {CEditSubject::ItemText, strOwner};
    if (pKey == &kItemXKey || pKey == &kItemYKey)
        return {CEditSubject::ItemPosition, strOwner};
    if (pKey == &kItemFontKey || pKey == &kItemFontFaceKey)
        return {CEditSubject::ItemFont, strOwner};
    // Any key of a line, be it an end point, the width or the colour, gives the same subject, so
    // successive edits of one line can join.
    const auto& lineKeys = LineKeys();
    if (std::find(lineKeys.begin(), lineKeys.end(), pKey) != lineKeys.end())
        return {CEditSubject::Line, strOwner};
    const auto& pictureKeys = PictureKeys();
    if (std::find(pictureKeys.begin(), pictureKeys.end(), pKey) != pictureKeys.end())
        return {CEditSubject::Picture, strOwner};
    return {};
}

// Folds the subjects of the changes into one, starting from the first. X, Y and then the text of
// one item go from ItemPosition to ItemText.
CEditSubject CEditHistory::SubjectOf(const std::vector<CChange>& changes) {
    if (changes.empty())
        return {};
    CEditSubject subject;
    for (size_t i = 0; i < changes.size(); ++i) {
        const CChange& change = changes[i];
        const CEditSubject one = SubjectOf(change.strSection, change.strKey, change.strNew);
        if (i == 0) {
            subject = one;
            continue;
        }
        if (one == subject)
            continue;
        // An item's text written with its place is its input; pictures are one dialog.
        const bool bItem =
            subject.strName == one.strName &&
            (subject.eKind == CEditSubject::ItemText ||
             subject.eKind == CEditSubject::ItemPosition) &&
            (one.eKind == CEditSubject::ItemText || one.eKind == CEditSubject::ItemPosition);
        if (bItem) {
            subject.eKind = CEditSubject::ItemText;
            continue;
        }
        if (subject.eKind == CEditSubject::Picture && one.eKind == CEditSubject::Picture) {
            // Different pictures leave the kind without a number. A third picture differs from the
            // empty name, comes through here again and changes nothing.
            subject.strName.clear();
            continue;
        }
        // One change that does not fit makes the whole step a mixed one, whatever the others were.
        return {};
    }
    return subject;
}

CEditHistory& GetEditHistory() {
    // The store first, so that it outlives the history that watches it.
    GetAppProfile();
    // One history for the whole program, made on the first call. Attach is left to the caller.
    static CEditHistory s_history;
    return s_history;
}
