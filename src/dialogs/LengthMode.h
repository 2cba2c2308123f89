// ｾﾝﾁﾓｰﾄﾞ, the program's own setting "Settings"/"CentiMode" (1 on; 0 or missing off): whether
// the dialogs show lengths in hundredths of a centimetre. It never touches the titles'
// "UnitMode", which stays "1" for every reader of the file.
#pragma once

#include "settings/LengthUnit.h"

#include <QString>

inline const QString kSettingsSection = QStringLiteral("Settings");
inline const QString kCentiModeKey = QStringLiteral("CentiMode");

// The unit the dialogs show now, read through the application object; inches without one.
CLengthUnit CurrentLengthUnit();
// Remembers the mode; false when there is no application object or the write failed.
bool SetCentiMode(bool bCenti);

// A typed length's millimetres as shown beside it: "90.93 mm", "≒90.93 mm" when the stored
// length rounds what was typed (*pbRounded), empty when the text does not read.
QString MillimetreText(const CLengthUnit& unit, const QString& strTyped, bool* pbRounded = nullptr);
