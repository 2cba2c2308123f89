// Reads a card design from a profile: the one reader that knows which keys make a design and
// their defaults (ProfileKeys).
#pragma once

#include "settings/CardDesign.h"

#include <vector>

class CProfileStore;

// A title's "BackTitle" that gives its cards no back.
struct CBackProblem {
    enum EKind {
        Missing, // names a title that is neither listed nor "Default"
        Itself   // names the title itself
    };
    EKind eKind = Missing;
    // The title whose back it is, and the name its BackTitle gives.
    QString strTitle;
    QString strBack;
    bool operator==(const CBackProblem&) const = default;
};

class CDesignReader {
public:
    explicit CDesignReader(CProfileStore& profile) : m_profile(profile) {}

    // The current title's design on one version of the file: the sheet, both columns' titles
    // and their backs.
    CCardDesign Read();
    // What keeps the current title or the second column's title from the back its BackTitle
    // names, the current title's first; empty when every named back is printed.
    std::vector<CBackProblem> BackProblems();
    // One title's section.
    CTitleDesign ReadTitle(const QString& strTitle);
    // One item of a title; any name reads, an item's or not.
    CItemDesign ReadItem(const QString& strTitle, const QString& strItem);
    // Picture nPicture (1 to 3) of a title, with or without a file.
    CPictureDesign ReadPicture(const QString& strTitle, int nPicture);

private:
    QString Text(const QString& strSection, const QString& strKey, const QString& strDefault);
    int Number(const QString& strSection, const QString& strKey, const QString& strDefault);
    // The title's QR code; false when it has none.
    bool ReadCode(const QString& strTitle, CCodeDesign* pCode);
    // The back title's design, or why there is none; nullopt without a BackTitle.
    std::optional<CTitleDesign> ReadBack(const CTitleDesign& title);
    // False, with *pProblem, when strBack cannot be strTitle's back.
    bool CheckBack(const QString& strTitle, const QString& strBack, CBackProblem* pProblem);
    bool IsTitle(const QString& strTitle);
    CProfileStore& m_profile;
};

// The design of the program's own profile, read afresh.
CCardDesign ReadAppDesign();
std::vector<CBackProblem> ReadAppBackProblems();
