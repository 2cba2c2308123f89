// How the view opens the editing dialogs. The dialogs live in a layer above the view, so the
// application installs these at start-up (tests install their own).
#pragma once

#include <QByteArray>
#include <functional>

class CZarvokView;
struct CPrintSides;

struct CEditorHooks {
    // Creates the modeless item-input dialog beside the view; false when its window could not be
    // created. The dialog owns itself from then on.
    std::function<bool(CZarvokView*)> fnCreateItemInput;
    // Run the options and the odd/even title dialogs modally; IDOK or IDCANCEL.
    std::function<int(CZarvokView*)> fnRunOptions;
    std::function<int(CZarvokView*)> fnRunSpecial;
    // Runs the 複数種類 dialog modally, then prints or previews what it chose; IDOK or IDCANCEL.
    std::function<int(CZarvokView*)> fnRunMerge;
    // Runs the current title's QR code dialog modally; IDOK or IDCANCEL.
    std::function<int(CZarvokView*)> fnRunQrCode;
    // Runs the current title's picture dialog with a picture's bytes in it; IDOK or IDCANCEL.
    std::function<int(CZarvokView*, const QByteArray&)> fnRunPicturePaste;
    // Asks which faces a job of a title with a back prints, starting from the remembered
    // choice, and remembers the answer; IDOK with *pSides, or IDCANCEL.
    std::function<int(CZarvokView*, CPrintSides* pSides)> fnChoosePrintSides;
};

void SetEditorHooks(CEditorHooks hooks);
const CEditorHooks& GetEditorHooks();
