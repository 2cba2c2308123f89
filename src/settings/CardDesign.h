// A card design as a value: what the sheet draws, read from the profile by CDesignReader or
// built in code. Places are in hundredths of an inch, right and down from a card's or the
// printable area's top-left corner, as the profile holds them.
#pragma once

#include "settings/ItemNames.h"
#include "wintypes/WinTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The sheet's layout: nColumns × nLines cards of nWidth × nHeight, nGap between rows and nGapLR
// between columns; the first card's top-left corner 5 units right of nLeft and below nTop.
struct CCardLayout {
    int nColumns = 2;
    int nLines = 4;
    int nWidth = 358;
    int nHeight = 216;
    int nGap = 10;
    int nGapLR = 10;
    int nTop = 10;
    int nLeft = 10;
    bool operator==(const CCardLayout&) const = default;
};

// Card (nRow, nColumn)'s top-left corner in a device context's logical units (y up): the one
// place where the layout's downward measures turn upward.
std::int64_t CardLeftX(const CCardLayout& layout, std::int64_t nColumn);
std::int64_t CardTopY(const CCardLayout& layout, std::int64_t nRow);

// One text item.
struct CItemDesign {
    QString strName;
    QString strText;
    int nX = 0;
    int nY = 0;
    // Without a font (an empty "Font" value) the item draws in the device context's own.
    bool bFont = false;
    LOGFONT lf;
    // The text's colour, stored with the font; black without one.
    COLORREF color = 0;
    bool operator==(const CItemDesign&) const = default;
};

// One decoration line; all four ends 0: none.
struct CLineDesign {
    int nStartX = 0;
    int nStartY = 0;
    int nEndX = 0;
    int nEndY = 0;
    int nWidth = 1;
    COLORREF color = 0;
    bool IsEmpty() const { return nStartX == 0 && nStartY == 0 && nEndX == 0 && nEndY == 0; }
    bool operator==(const CLineDesign&) const = default;
};

// The serial item's counter: cards number from nInitial while the number is not past nMax.
struct CSerialDesign {
    int nInitial = 0;
    int nMax = 1;
    bool operator==(const CSerialDesign&) const = default;
};

// A picture on the card: a file of the profile's picture folder drawn into a box.
struct CPictureDesign {
    // The file's name in the folder, as the title stores it.
    QString strSource;
    // Where the sheet opens it: in the folder, and empty for a name the folder never gives.
    QString strPath;
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
    // Over the texts and decoration lines instead of under them.
    bool bOver = false;
    bool operator==(const CPictureDesign&) const = default;
};
// A QR code: a ready form built from the card's items, or a text with item references
// ("{氏名1}"); placed by its top-left corner, nSize its side with the quiet zone.
enum class ECodeForm { VCard, MeCard, Text };
enum class ECodeLevel { L, M, Q, H };
struct CCodeDesign {
    ECodeForm eForm = ECodeForm::VCard;
    // The template of ECodeForm::Text.
    QString strText;
    int nX = 0;
    int nY = 0;
    int nSize = 0;
    ECodeLevel eLevel = ECodeLevel::M;
    bool operator==(const CCodeDesign&) const = default;
};

// One title: a card's face, with the sheet settings its section holds.
struct CTitleDesign {
    QString strName;
    // In ItemNames() order.
    std::array<CItemDesign, ITEM_COUNT> items;
    std::array<CLineDesign, 3> lines;
    CSerialDesign serial;
    int nMaxPage = 1;
    // The card's size (the standard card when either reads as 0) and its text as stored.
    int nWidth = 358;
    int nHeight = 216;
    QString strWidth = QStringLiteral("358");
    QString strHeight = QStringLiteral("216");
    int nGap = 10;
    int nGapLR = 10;
    bool bNoCutLine = false;
    bool bCropMarks = false;
    // The pictures that have a file, in key order (Picture1 first).
    std::vector<CPictureDesign> pictures;
    std::vector<CCodeDesign> codes;
    // "BackTitle": the title printed on the back of this title's cards; empty for none.
    QString strBackTitle;

    CTitleDesign();
    // The item of that name; nullptr for a name that is no item.
    const CItemDesign* FindItem(const QString& strItem) const;
    CItemDesign* FindItem(const QString& strItem);
    // Whether the serial item's text takes a number.
    bool IsNumbered() const;
    bool operator==(const CTitleDesign&) const = default;
};

// Everything a sheet of cards is drawn from.
struct CCardDesign {
    // The grid and offset with the current title's card size and gaps.
    CCardLayout layout;
    // The current title, on the first, third … column.
    CTitleDesign title;
    // The title of the second, fourth … column; the current title unless set.
    CTitleDesign title2;
    // The backs of the cards of title and title2 (their "BackTitle"s): none without one.
    std::optional<CTitleDesign> back;
    std::optional<CTitleDesign> back2;
    // "Option"/"BackTop" and "BackLeft": how far every back page is moved, down and right, to
    // land behind its front; two-sided jobs alone read them.
    int nBackTop = 0;
    int nBackLeft = 0;
    // Decoration lines under the texts instead of over them.
    bool bLinesUnderTexts = false;
    // The guide grid's colour while one card is edited.
    COLORREF colorGuide = RGB(255, 0, 0);

    // The standard design of an empty profile: title "Default" on every card.
    CCardDesign();
    bool operator==(const CCardDesign&) const = default;
};
