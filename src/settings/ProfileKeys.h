// The profile's schema in one place: every key with the section it lives in, how its value is
// read and its default, as every reader and writer names them.
#pragma once

#include <QString>
#include <vector>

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

// Where a key lives: a shared section, or the section named after the title it belongs to.
enum class ESection { Option, PrintMode, Title };

// How a value reads. Text: as stored. Number: the leading decimal integer of the text, the
// default's when the key is missing. Int: the same, the default also for an empty value. Color:
// a COLORREF as decimal text.
enum class EType { Text, Number, Int, Color };

struct CKey {
    ESection eSection;
    // The whole name; for an item's or a line's key, what follows the item's name or "Line<n>".
    QString strName;
    EType eType;
    // In the text form the file holds; a number's and a colour's too.
    QString strDefault;

    // The section's name for keys of strTitle.
    QString Section(const QString& strTitle) const;
    int DefaultNumber() const;
    // The key of an item ("氏名1" + "xpos") or of decoration line nLine (1 to 3).
    QString ForItem(const QString& strItem) const { return strItem + strName; }
    QString ForLine(int nLine) const;
    // The key of picture nPicture (1 to 3): "Picture1" + "xpos".
    QString ForPicture(int nPicture) const;
};

// Option
inline const CKey kCurTitleKey{ESection::Option, kCurTitle, EType::Text, kDefaultTitle};
// Its default is the current title: no text of its own.
inline const CKey kCurTitle2Key{ESection::Option, kCurTitle2, EType::Text, QString()};
inline const CKey kColumnKey{ESection::Option, QStringLiteral("Column"), EType::Number,
                             QStringLiteral("2")};
inline const CKey kLineKey{ESection::Option, QStringLiteral("Line"), EType::Number,
                           QStringLiteral("4")};
// The sheet's offset from the printable area's top-left corner, down and right.
inline const CKey kTopKey{ESection::Option, QStringLiteral("Top"), EType::Int,
                          QStringLiteral("10")};
inline const CKey kLeftKey{ESection::Option, QStringLiteral("Left"), EType::Int,
                           QStringLiteral("10")};
// The guide grid's colour, red.
inline const CKey kGuideColorKey{ESection::Option, QStringLiteral("Hojosen"), EType::Color,
                                 QStringLiteral("255")};
// How far every back page is moved, down and right, so that it lands behind its front.
inline const CKey kBackTopKey{ESection::Option, QStringLiteral("BackTop"), EType::Int,
                              QStringLiteral("0")};
inline const CKey kBackLeftKey{ESection::Option, QStringLiteral("BackLeft"), EType::Int,
                               QStringLiteral("0")};

// PrintMode
inline const CKey kTransparentKey{ESection::PrintMode, QStringLiteral("bTransparent"), EType::Int,
                                  QStringLiteral("0")};

// The title's sheet: card size (0: the standard card), gaps, cut lines, pages.
inline const CKey kWidthKey{ESection::Title, QStringLiteral("Width"), EType::Number,
                            QStringLiteral("0")};
inline const CKey kHeightKey{ESection::Title, QStringLiteral("Height"), EType::Number,
                             QStringLiteral("0")};
inline const CKey kGapKey{ESection::Title, QStringLiteral("Gap"), EType::Int, QStringLiteral("10")};
// Its default is the title's Gap.
inline const CKey kGapLRKey{ESection::Title, QStringLiteral("GapLR"), EType::Int, QString()};
inline const CKey kNoCutLineKey{ESection::Title, QStringLiteral("NoCutLine"), EType::Int,
                                QStringLiteral("0")};
inline const CKey kCropMarksKey{ESection::Title, kCropMarks, EType::Int, QStringLiteral("0")};
inline const CKey kMaxPageKey{ESection::Title, QStringLiteral("MaxPage"), EType::Number,
                              QStringLiteral("1")};
inline const CKey kUnitModeKey{ESection::Title, QStringLiteral("UnitMode"), EType::Int,
                               QStringLiteral("1")};
inline const CKey kSerialInitialKey{ESection::Title, QStringLiteral("Initial"), EType::Number,
                                    QStringLiteral("0")};
inline const CKey kSerialMaxKey{ESection::Title, QStringLiteral("Max"), EType::Number,
                                QStringLiteral("1")};
inline const CKey kMergeFileKey{ESection::Title, kMergeFile, EType::Text, QString()};
// The title printed on the back of this title's cards; empty: none.
inline const CKey kBackTitleKey{ESection::Title, QStringLiteral("BackTitle"), EType::Text,
                                QString()};
// The title's QR code: its form ("vCard", "MECARD" or "Text"; empty: none), the template of
// "Text", its place (right and down from the card's corner), its side with the quiet zone, and
// its error-correction level (L, M, Q or H).
inline const CKey kQrKey{ESection::Title, QStringLiteral("QR"), EType::Text, QString()};
inline const CKey kQrTextKey{ESection::Title, QStringLiteral("QRText"), EType::Text, QString()};
inline const CKey kQrXKey{ESection::Title, QStringLiteral("QRxpos"), EType::Number,
                          QStringLiteral("0")};
inline const CKey kQrYKey{ESection::Title, QStringLiteral("QRypos"), EType::Number,
                          QStringLiteral("0")};
inline const CKey kQrSizeKey{ESection::Title, QStringLiteral("QRSize"), EType::Number,
                             QStringLiteral("80")};
inline const CKey kQrLevelKey{ESection::Title, QStringLiteral("QRLevel"), EType::Text,
                              QStringLiteral("M")};

// An item's keys, after its name: its text, its place from the card's top-left corner (right
// and down), its font numbers with the text colour, and its face.
inline const CKey kItemTextKey{ESection::Title, QString(), EType::Text, QString()};
inline const CKey kItemXKey{ESection::Title, QStringLiteral("xpos"), EType::Number,
                            QStringLiteral("0")};
inline const CKey kItemYKey{ESection::Title, QStringLiteral("ypos"), EType::Number,
                            QStringLiteral("0")};
inline const CKey kItemFontKey{ESection::Title, QStringLiteral("Font"), EType::Text,
                               QStringLiteral("-13 0 0 0 400 0 0 0 128 1 2 1 1 0 0 0")};
inline const CKey kItemFontFaceKey{ESection::Title, QStringLiteral("FontFace"), EType::Text,
                                   QStringLiteral("FixedSys")};

// A decoration line's keys, after "Line<n>": its ends (right and down from the card's corner),
// pen width and colour. All four ends 0: no line.
inline const CKey kLineStartXKey{ESection::Title, QStringLiteral("sx"), EType::Number,
                                 QStringLiteral("0")};
inline const CKey kLineStartYKey{ESection::Title, QStringLiteral("sy"), EType::Number,
                                 QStringLiteral("0")};
inline const CKey kLineEndXKey{ESection::Title, QStringLiteral("ex"), EType::Number,
                               QStringLiteral("0")};
inline const CKey kLineEndYKey{ESection::Title, QStringLiteral("ey"), EType::Number,
                               QStringLiteral("0")};
inline const CKey kLineWidthKey{ESection::Title, QStringLiteral("Width"), EType::Number,
                                QStringLiteral("1")};
inline const CKey kLineColorKey{ESection::Title, QStringLiteral("Col"), EType::Color,
                                QStringLiteral("0")};
constexpr int kDecorationLineCount = 3;

// A picture's keys, after "Picture<n>": its file's name in the profile's picture folder (empty:
// no picture), its box from the card's top-left corner (right and down) and 1 to draw it over
// the texts instead of under them.
inline const CKey kPictureFileKey{ESection::Title, QString(), EType::Text, QString()};
inline const CKey kPictureXKey{ESection::Title, QStringLiteral("xpos"), EType::Number,
                               QStringLiteral("0")};
inline const CKey kPictureYKey{ESection::Title, QStringLiteral("ypos"), EType::Number,
                               QStringLiteral("0")};
inline const CKey kPictureWidthKey{ESection::Title, QStringLiteral("Width"), EType::Number,
                                   QStringLiteral("0")};
inline const CKey kPictureHeightKey{ESection::Title, QStringLiteral("Height"), EType::Number,
                                    QStringLiteral("0")};
inline const CKey kPictureOverKey{ESection::Title, QStringLiteral("Over"), EType::Int,
                                  QStringLiteral("0")};
constexpr int kPictureCount = 3;

// The keys above for checks over the whole schema: those named in full, an item's, a line's,
// a picture's.
const std::vector<const CKey*>& WholeKeys();
const std::vector<const CKey*>& ItemKeys();
const std::vector<const CKey*>& LineKeys();
const std::vector<const CKey*>& PictureKeys();

} // namespace ProfileKeys
