/*
 * Turns a step of the edit history into the text shown for it: its own name if it has one, else a
 * resource string chosen by the kind of thing it changed.
 */
#include "view/EditStepName.h"

#include "res/Resource.h"
#include "res/ResourceIds.h"

QString EditStepName(const CEditHistory::CStep& step) {
    if (!step.strName.isEmpty())
        return step.strName;
    const CEditSubject& subject = step.subject;
    // arg() puts the subject's name at the string's place marker, so strings loaded through here
    // need one.
    auto named = [&](int nIDS) { return LoadResString(nIDS).arg(subject.strName); };
    switch (subject.eKind) {
    case CEditSubject::ItemText:
        return named(IDS_STEP_ITEM_INPUT);
    case CEditSubject::ItemPosition:
        return named(IDS_STEP_ITEM_MOVE);
    case CEditSubject::ItemFont:
        return named(IDS_STEP_ITEM_FONT);
    case CEditSubject::Line:
        return named(IDS_STEP_LINE);
    case CEditSubject::Picture:
        return LoadResString(IDS_STEP_PICTURE);
    case CEditSubject::QrCode:
        return LoadResString(IDS_STEP_QR);
    case CEditSubject::TitleList:
        return LoadResString(IDS_STEP_TITLE_LIST);
    case CEditSubject::CurTitle:
        return LoadResString(IDS_STEP_CUR_TITLE);
    case CEditSubject::MergeList:
        return LoadResString(IDS_STEP_MERGE_LIST);
    case CEditSubject::MergeOff:
        return LoadResString(IDS_STEP_MERGE_OFF);
    case CEditSubject::GuideColor:
        return LoadResString(IDS_STEP_GUIDE_COLOR);
    // Goes on to the general name below, as a kind without a case would.
    case CEditSubject::Other:
        break;
    }
    return LoadResString(IDS_STEP_OTHER);
}
