// Reads a card design from a profile: the one reader that knows which keys make a design and
// their defaults (ProfileKeys).
#pragma once

#include "settings/CardDesign.h"

class CProfileStore;

class CDesignReader {
public:
    explicit CDesignReader(CProfileStore& profile) : m_profile(profile) {}

    // The current title's design on one version of the file: the sheet, both columns' titles.
    CCardDesign Read();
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
    CProfileStore& m_profile;
};

// The design of the program's own profile, read afresh.
CCardDesign ReadAppDesign();
