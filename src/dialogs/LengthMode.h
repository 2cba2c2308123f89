// ｾﾝﾁﾓｰﾄﾞ as the dialogs take it from the application object's settings, and the millimetres
// they show beside a length.
#pragma once

#include "settings/LengthUnit.h"

#include <QString>

// The unit the dialogs show now, read through the application object; inches without one.
CLengthUnit CurrentLengthUnit();
// Remembers the mode; false when there is no application object or the write failed.
bool SetCentiMode(bool bCenti);

// A typed length's millimetres as shown beside it: "90.93 mm", "≒90.93 mm" when the stored
// length rounds what was typed (*pbRounded), empty when the text does not read.
QString MillimetreText(const CLengthUnit& unit, const QString& strTyped, bool* pbRounded = nullptr);
