// The profile's schema in one place: the shared section, the current title's key and the
// standard card, as every reader and writer names them.
#pragma once

#include <QString>

namespace ProfileKeys {

// Settings shared by all titles.
inline const QString kOption = QStringLiteral("Option");
// The current title (its section holds the design), "Default" when none is stored.
inline const QString kCurTitle = QStringLiteral("CurTitle");
inline const QString kDefaultTitle = QStringLiteral("Default");
// The title of the second, fourth … column.
inline const QString kCurTitle2 = QStringLiteral("CurTitle2");
inline const QString kPrintMode = QStringLiteral("PrintMode");
// The title's corner crop marks instead of cut lines (0 or 1).
inline const QString kCropMarks = QStringLiteral("CropMarks");
// The title's list of people for 複数種類, once a job has been started from it.
inline const QString kMergeFile = QStringLiteral("MergeFile");

// The standard card, 91 × 55 mm in hundredths of an inch, taken when a size reads as 0.
constexpr int kDefaultCardWidth = 358;
constexpr int kDefaultCardHeight = 216;

} // namespace ProfileKeys
