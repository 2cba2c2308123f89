// QR codes through libqrencode: a text as its module grid, the quiet zone included, and what
// fits at each error-correction level.
#pragma once

#include "gdi/ModuleGrid.h"
#include "settings/CardDesign.h"

#include <QString>

enum class EQrResult { Ok, Empty, TooLong, Failed };

class CQrCode {
public:
    // Modules of the light border every side keeps.
    static constexpr int kQuietZone = 4;

    // The text as UTF-8 bytes at the smallest version that holds it.
    static EQrResult Encode(const QString& strText, ECodeLevel eLevel, CModuleGrid* pGrid);
    // The most UTF-8 bytes a code holds at the level (the largest version).
    static int MaxBytes(ECodeLevel eLevel);
    // The module's side in millimetres for a code of nModules (quiet zone included) nSize
    // hundredths of an inch wide.
    static double ModuleMillimetres(int nSize, int nModules);
};
