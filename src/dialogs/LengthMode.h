// ｾﾝﾁﾓｰﾄﾞ as the dialogs take it from the application object's settings, and the millimetres
// they show beside a length.
#pragma once

#include "settings/LengthUnit.h"

#include <QString>
#include <QStringList>

// The unit the dialogs show now, read through the application object; inches without one.
CLengthUnit CurrentLengthUnit();
// Remembers the mode; false when there is no application object or the write failed.
bool SetCentiMode(bool bCenti);

// A typed length's millimetres as shown beside it: "90.93 mm", "≒90.93 mm" when the stored
// length rounds what was typed (*pbRounded), empty when the text does not read.
QString MillimetreText(const CLengthUnit& unit, const QString& strTyped, bool* pbRounded = nullptr);
// A dialog's note of its lengths: string nFormatId with each typed length's millimetres in turn
// ("-" for one that does not read), and the rounding note after it when any was rounded.
QString MillimetreNote(const CLengthUnit& unit, int nFormatId, const QStringList& typed);
