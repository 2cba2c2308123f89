/*
 * Turns the schema's key entries into the section and key names a profile holds, and lists the
 * entries in four groups by how their names are completed. The lists hold pointers to the header's
 * inline constants, which are one object throughout the program, and each list is built on its
 * first call.
 */
#include "settings/ProfileKeys.h"

#include "settings/LeadingInt.h"

namespace ProfileKeys {

QString CKey::Section(const QString& strTitle) const {
    switch (eSection) {
    case ESection::Option:
        return kOption;
    case ESection::PrintMode:
        return kPrintMode;
    case ESection::Title:
        break;
    }
    return strTitle;
}

int CKey::DefaultNumber() const {
    return LeadingDecimalInt(strDefault);
}

QString CKey::ForLine(int nLine) const {
    return QStringLiteral("Line%1").arg(nLine) + strName;
}

QString CKey::ForPicture(int nPicture) const {
    // kPictureFileKey has an empty strName, so the file of picture 1 is stored under plain
    // "Picture1".
    return QStringLiteral("Picture%1").arg(nPicture) + strName;
}

const std::vector<const CKey*>& WholeKeys() {
    // A key added to the header must be entered here by hand, or whatever walks the list passes it
    // by.
    static const std::vector<const CKey*> s_keys = {
        &kCurTitleKey,  &kCurTitle2Key,     &kColumnKey,      &kLineKey,      &kTopKey,
        &kLeftKey,      &kGuideColorKey,    &kTransparentKey, &kWidthKey,     &kHeightKey,
        &kGapKey,       &kGapLRKey,         &kNoCutLineKey,   &kCropMarksKey, &kMaxPageKey,
        &kUnitModeKey,  &kSerialInitialKey, &kSerialMaxKey,   &kMergeFileKey, &kQrKey,
        &kQrTextKey,    &kQrXKey,           &kQrYKey,         &kQrSizeKey,    &kQrLevelKey,
        &kBackTitleKey, &kBackTopKey,       &kBackLeftKey,
    };
    return s_keys;
}

const std::vector<const CKey*>& ItemKeys() {
    static const std::vector<const CKey*> s_keys = {&kItemTextKey, &kItemXKey, &kItemYKey,
                                                    &kItemFontKey, &kItemFontFaceKey};
    return s_keys;
}

const std::vector<const CKey*>& LineKeys() {
    // "Width" occurs in this list, in WholeKeys and in PictureKeys, so strName alone does not
    // identify a key.
    static const std::vector<const CKey*> s_keys = {&kLineStartXKey, &kLineStartYKey,
                                                    &kLineEndXKey,   &kLineEndYKey,
                                                    &kLineWidthKey,  &kLineColorKey};
    return s_keys;
}

const std::vector<const CKey*>& PictureKeys() {
    static const std::vector<const CKey*> s_keys = {&kPictureFileKey,   &kPictureXKey,
                                                    &kPictureYKey,      &kPictureWidthKey,
                                                    &kPictureHeightKey, &kPictureOverKey};
    return s_keys;
}

} // namespace ProfileKeys
