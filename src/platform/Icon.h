// Icons and bitmaps of the resources, drawn from SVG files under res/data/icons.
#pragma once

#include <QIcon>
#include <QString>

// The icon of file strName below res/data/icons, sharp at every size; null when it is missing or
// cannot be drawn.
QIcon LoadResIcon(const QString& strName);
