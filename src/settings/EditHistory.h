// The user's changes to the profile as steps that can be taken back and made again. It watches
// one store: every write the store accepts joins a step, an explicit one (CEditStep) or, outside
// any, the last step when it goes on with the same thing (one field's typing, one drag's or
// nudge series' moves) and no boundary came between, else a step of its own. The program's own
// settings (section "Settings") are no part of the design and are not kept.
#pragma once

#include "settings/ProfileStore.h"

#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// What a step changed, as names for its prompt: the kind of thing and the item, line or picture.
struct CEditSubject {
    enum EKind {
        Other,
        ItemText,     // an item's text (and the serial range)
        ItemPosition, // an item's xpos and ypos alone
        ItemFont,
        Line,
        Picture,
        QrCode,
        TitleList,
        CurTitle,
        MergeList,
        MergeOff,
        GuideColor,
    };
    EKind eKind = Other;
    QString strName; // the item's name, or the line's or picture's number
    bool operator==(const CEditSubject&) const = default;
};

class CEditHistory {
public:
    struct CChange {
        QString strSection;
        QString strKey;
        bool bHadOld = false; // the key was there before the step
        QString strOld;
        QString strNew;
    };
    struct CStep {
        QString strName; // given by an explicit step; empty: named after its subject
        CEditSubject subject;
        bool bExplicit = false;
        std::vector<CChange> changes;
    };
    enum EResult {
        Done,
        Nothing, // no step to take back or make again
        Refused, // another program changed a key of the step: nothing was written
        Failed,  // the store could not write (it has said why)
    };

    CEditHistory() = default;
    CEditHistory(const CEditHistory&) = delete;
    CEditHistory& operator=(const CEditHistory&) = delete;
    ~CEditHistory();

    // Watches pStore from now on (nullptr: none); the steps kept so far are dropped.
    void Attach(CProfileStore* pStore);
    // Drops every step: another profile is open.
    void Clear();
    // The next write starts a step of its own: a field lost the focus, a dialog closed, a
    // button went down.
    void MarkBoundary() { m_bBoundary = true; }
    // How many steps are kept; the oldest go first.
    void SetLimit(int nSteps);
    int GetLimit() const { return m_nLimit; }

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    int GetUndoCount() const { return int(m_undo.size()); }
    int GetRedoCount() const { return int(m_redo.size()); }
    // The step Undo or Redo would take; only while CanUndo or CanRedo.
    const CStep& GetUndoStep() const { return m_undo.back(); }
    const CStep& GetRedoStep() const { return m_redo.back(); }

    // Writes the step's old values back (Undo) or its new ones again (Redo), after what is
    // queued is written, and only when every key of the step still holds what the step left;
    // otherwise Refused, *pstrWhere (when given) names the first key that does not ("[section]
    // key"), and nothing is written.
    EResult Undo(QString* pstrWhere = nullptr);
    EResult Redo(QString* pstrWhere = nullptr);

    // Called after Undo or Redo wrote a step: open windows read the profile again. The id
    // removes it.
    int AddListener(std::function<void()> fn);
    void RemoveListener(int nID);

    // Explicit steps nest: everything written until the outermost ends is one step, named by
    // the first non-empty name given.
    void BeginStep(const QString& strName);
    void EndStep();

    // The value a reader takes for a key that is missing, as text: a key the store cannot
    // remove is given this when a step that created it is taken back.
    static QString AbsentValue(const QString& strSection, const QString& strKey);
    static CEditSubject SubjectOf(const QString& strSection, const QString& strKey,
                                  const QString& strNew);

private:
    void OnChanges(const QString& strSection, const std::vector<CProfileStore::CChange>& changes);
    void Push(CStep step);
    EResult Apply(CStep& step, bool bUndo, QString* pstrWhere);
    static CEditSubject SubjectOf(const std::vector<CChange>& changes);

    CProfileStore* m_pStore = nullptr;
    std::deque<CStep> m_undo;
    std::deque<CStep> m_redo;
    int m_nLimit = 1000;
    bool m_bBoundary = true;
    bool m_bApplying = false;
    int m_nDepth = 0;
    CStep m_open; // the explicit step being written
    std::map<int, std::function<void()>> m_listeners;
    int m_nNextListener = 1;
};

// The program's history, of the program's profile once the application attaches it.
CEditHistory& GetEditHistory();

// Everything written while one lives is one step of the program's history (or of the one
// given), named strName.
class CEditStep {
public:
    explicit CEditStep(const QString& strName) : CEditStep(GetEditHistory(), strName) {}
    CEditStep(CEditHistory& history, const QString& strName) : m_history(history) {
        m_history.BeginStep(strName);
    }
    ~CEditStep() { m_history.EndStep(); }
    CEditStep(const CEditStep&) = delete;
    CEditStep& operator=(const CEditStep&) = delete;

private:
    CEditHistory& m_history;
};
