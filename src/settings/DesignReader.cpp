/*
 * Builds a whole card design from the text values of a profile. Read takes the names of the two
 * column titles from the option section, has ReadTitle read each title's section, then asks
 * ReadBack for the face behind each. ReadTitle gathers items, lines, sizes, pictures and at most
 * one QR code, mostly through Text and Number, which hand the store the default from ProfileKeys.
 * Read and BackProblems each hold one snapshot of the store while they run, so their values belong
 * together. Both judge a back with CheckBack, so a back the design leaves out is one BackProblems
 * can explain.
 */
#include "settings/DesignReader.h"

#include "settings/CodeContent.h"
#include "settings/ColorProfile.h"
#include "settings/FontProfile.h"
#include "settings/LeadingInt.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"

#include <QStringList>

using namespace ProfileKeys;

QString CDesignReader::Text(const QString& strSection, const QString& strKey,
                            const QString& strDefault) {
    return m_profile.GetProfileString(strSection, strKey, strDefault);
}

// The default is text as well and goes through the same parsing as a stored value, so a missing
// key and a key holding the default give the same number.
int CDesignReader::Number(const QString& strSection, const QString& strKey,
                          const QString& strDefault) {
    return LeadingDecimalInt(Text(strSection, strKey, strDefault));
}

CItemDesign CDesignReader::ReadItem(const QString& strTitle, const QString& strItem) {
    CItemDesign item;
    item.strName = strItem;
    item.strText = Text(strTitle, kItemTextKey.ForItem(strItem), kItemTextKey.strDefault);
    item.nX = Number(strTitle, kItemXKey.ForItem(strItem), kItemXKey.strDefault);
    item.nY = Number(strTitle, kItemYKey.ForItem(strItem), kItemYKey.strDefault);
    // Numbers the "Font" value leaves out stay as a fresh font has them.
    item.bFont = CFontProfile::ReadFont(m_profile, strTitle, strItem, &item.lf, &item.color) == 1;
    return item;
}

CPictureDesign CDesignReader::ReadPicture(const QString& strTitle, int nPicture) {
    CPictureDesign picture;
    // The name stays as the profile has it, while strPath is filled only when there is a name.
    // ReadTitle tells a used picture from an unused one by this field.
    picture.strSource =
        Text(strTitle, kPictureFileKey.ForPicture(nPicture), kPictureFileKey.strDefault);
    // A picture is only ever opened from the profile's own folder.
    if (!picture.strSource.isEmpty())
        picture.strPath = CPictureFolder(m_profile.GetFilePath()).PathOf(picture.strSource);
    picture.nX = Number(strTitle, kPictureXKey.ForPicture(nPicture), kPictureXKey.strDefault);
    picture.nY = Number(strTitle, kPictureYKey.ForPicture(nPicture), kPictureYKey.strDefault);
    picture.nWidth =
        Number(strTitle, kPictureWidthKey.ForPicture(nPicture), kPictureWidthKey.strDefault);
    picture.nHeight =
        Number(strTitle, kPictureHeightKey.ForPicture(nPicture), kPictureHeightKey.strDefault);
    // Only the number 1 counts as set here, unlike the cut line and crop mark flags in ReadTitle,
    // where any number but 0 does.
    picture.bOver = m_profile.GetProfileInt(strTitle, kPictureOverKey.ForPicture(nPicture),
                                            kPictureOverKey.DefaultNumber()) == 1;
    return picture;
}

CTitleDesign CDesignReader::ReadTitle(const QString& strTitle) {
    CTitleDesign title;
    title.strName = strTitle;
    // A fresh CTitleDesign already holds its items' names, and they choose the keys to read.
    // ReadItem puts the name into the item it returns, so overwriting the whole item does not lose
    // it.
    for (CItemDesign& item : title.items)
        item = ReadItem(strTitle, item.strName);
    // Keys count the lines from 1 and the array from 0: n = 1 reads the first line's keys into
    // lines[0].
    for (int n = 1; n <= kDecorationLineCount; ++n) {
        CLineDesign& line = title.lines[size_t(n) - 1];
        line.nStartX = Number(strTitle, kLineStartXKey.ForLine(n), kLineStartXKey.strDefault);
        line.nStartY = Number(strTitle, kLineStartYKey.ForLine(n), kLineStartYKey.strDefault);
        line.nEndX = Number(strTitle, kLineEndXKey.ForLine(n), kLineEndXKey.strDefault);
        line.nEndY = Number(strTitle, kLineEndYKey.ForLine(n), kLineEndYKey.strDefault);
        line.nWidth = Number(strTitle, kLineWidthKey.ForLine(n), kLineWidthKey.strDefault);
        line.color = CColorProfile::ReadColor(m_profile, strTitle, kLineColorKey.ForLine(n),
                                              kLineColorKey.strDefault);
    }
    title.serial.nInitial =
        Number(strTitle, kSerialInitialKey.strName, kSerialInitialKey.strDefault);
    title.serial.nMax = Number(strTitle, kSerialMaxKey.strName, kSerialMaxKey.strDefault);
    title.nMaxPage = Number(strTitle, kMaxPageKey.strName, kMaxPageKey.strDefault);

    // Each size is kept twice, as the profile's text and as the number parsed from it.
    title.strHeight = Text(strTitle, kHeightKey.strName, kHeightKey.strDefault);
    title.strWidth = Text(strTitle, kWidthKey.strName, kWidthKey.strDefault);
    title.nHeight = LeadingDecimalInt(title.strHeight);
    title.nWidth = LeadingDecimalInt(title.strWidth);
    // Both sizes default together.
    if (title.nHeight == 0 || title.nWidth == 0) {
        // One zero size replaces both: a height of 55 with a width of 0 loses the 55 too. The
        // texts are rewritten as well, so that they still agree with the numbers.
        title.nWidth = kDefaultCardWidth;
        title.nHeight = kDefaultCardHeight;
        title.strWidth = QString::number(title.nWidth);
        title.strHeight = QString::number(title.nHeight);
    }
    title.nGap = m_profile.GetProfileInt(strTitle, kGapKey.strName, kGapKey.DefaultNumber());
    // The default is the gap read just above, so nGap has to be read first. With a gap of 3 and no
    // value of its own, nGapLR becomes 3 too.
    title.nGapLR = m_profile.GetProfileInt(strTitle, kGapLRKey.strName, title.nGap);
    title.bNoCutLine = m_profile.GetProfileInt(strTitle, kNoCutLineKey.strName,
                                               kNoCutLineKey.DefaultNumber()) != 0;
    title.bCropMarks = m_profile.GetProfileInt(strTitle, kCropMarksKey.strName,
                                               kCropMarksKey.DefaultNumber()) != 0;
    // Pictures without a file are left out and the rest close up: when only picture 2 has a file,
    // it becomes pictures[0]. An index in this list is therefore not the picture's number in the
    // profile.
    for (int n = 1; n <= kPictureCount; ++n) {
        CPictureDesign picture = ReadPicture(strTitle, n);
        if (!picture.strSource.isEmpty())
            title.pictures.push_back(std::move(picture));
    }
    CCodeDesign code;
    if (ReadCode(strTitle, &code))
        title.codes.push_back(code);
    title.strBackTitle = Text(strTitle, kBackTitleKey.strName, kBackTitleKey.strDefault);
    return title;
}

// The form decides whether there is a code at all. When it is not one of the three known words,
// the method returns before reading the other keys and leaves *pCode as it was. Spaces around the
// word do not matter, so " mecard " reads as MeCard.
bool CDesignReader::ReadCode(const QString& strTitle, CCodeDesign* pCode) {
    // The forms and levels read in any case; anything else is no code, or the default level.
    const QString strForm = Text(strTitle, kQrKey.strName, kQrKey.strDefault).trimmed();
    if (strForm.compare(QStringLiteral("vCard"), Qt::CaseInsensitive) == 0)
        pCode->eForm = ECodeForm::VCard;
    else if (strForm.compare(QStringLiteral("MECARD"), Qt::CaseInsensitive) == 0)
        pCode->eForm = ECodeForm::MeCard;
    else if (strForm.compare(QStringLiteral("Text"), Qt::CaseInsensitive) == 0)
        pCode->eForm = ECodeForm::Text;
    else
        return false;
    pCode->strText = Text(strTitle, kQrTextKey.strName, kQrTextKey.strDefault);
    pCode->nX = Number(strTitle, kQrXKey.strName, kQrXKey.strDefault);
    pCode->nY = Number(strTitle, kQrYKey.strName, kQrYKey.strDefault);
    pCode->nSize = Number(strTitle, kQrSizeKey.strName, kQrSizeKey.strDefault);
    pCode->eLevel = ParseCodeLevel(Text(strTitle, kQrLevelKey.strName, kQrLevelKey.strDefault));
    return true;
}

CCardDesign CDesignReader::Read() {
    // Held until the method returns, so a write that lands between two reads cannot mix old and
    // new values in one design.
    const CProfileStore::CSnapshot snapshot(m_profile);
    CCardDesign design;
    const QString strTitle = Text(kOption, kCurTitleKey.strName, kCurTitleKey.strDefault);
    // The first title's name is the default for the second, so a profile that names no second
    // title prints the same design in both columns.
    const QString strTitle2 = Text(kOption, kCurTitle2Key.strName, strTitle);
    design.title = ReadTitle(strTitle);
    // Equal names copy the design already read. The comparison is exact, so names that differ only
    // in case are read separately, each keeping its own spelling.
    design.title2 = strTitle2 == strTitle ? design.title : ReadTitle(strTitle2);

    CCardLayout& layout = design.layout;
    layout.nColumns = Number(kOption, kColumnKey.strName, kColumnKey.strDefault);
    layout.nLines = Number(kOption, kLineKey.strName, kLineKey.strDefault);
    // Size and gaps of the sheet's grid come from the first title alone; the second column's title
    // has no say in them.
    layout.nWidth = design.title.nWidth;
    layout.nHeight = design.title.nHeight;
    layout.nGap = design.title.nGap;
    layout.nGapLR = design.title.nGapLR;
    layout.nTop = m_profile.GetProfileInt(kOption, kTopKey.strName, kTopKey.DefaultNumber());
    layout.nLeft = m_profile.GetProfileInt(kOption, kLeftKey.strName, kLeftKey.DefaultNumber());

    design.back = ReadBack(design.title);
    design.back2 = strTitle2 == strTitle ? design.back : ReadBack(design.title2);
    design.nBackTop =
        m_profile.GetProfileInt(kOption, kBackTopKey.strName, kBackTopKey.DefaultNumber());
    design.nBackLeft =
        m_profile.GetProfileInt(kOption, kBackLeftKey.strName, kBackLeftKey.DefaultNumber());

    design.bLinesUnderTexts = m_profile.GetProfileInt(kPrintMode, kTransparentKey.strName,
                                                      kTransparentKey.DefaultNumber()) == 1;
    design.colorGuide = CColorProfile::ReadColor(m_profile, kOption, kGuideColorKey.strName,
                                                 kGuideColorKey.strDefault);
    return design;
}

bool CDesignReader::IsTitle(const QString& strTitle) {
    // The titles the title list offers: "Default" and those it holds, each ended by "|".
    if (strTitle.compare(kDefaultTitle, Qt::CaseInsensitive) == 0)
        return true;
    // Empty parts are dropped, so the bar that ends the list adds no nameless title: "A|B|" gives
    // A and B.
    const QStringList titles =
        Text(QStringLiteral("CurSetting"), QStringLiteral("Titles"), QString())
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& strListed : titles) {
        // Sections match without regard to the case of their letters.
        if (strListed.compare(strTitle, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CDesignReader::CheckBack(const QString& strTitle, const QString& strBack,
                              CBackProblem* pProblem) {
    // The names are filled in before the tests, even when the back turns out to be good; eKind
    // tells something only after a false result. The title itself is tested first, so an unlisted
    // title that names itself is reported as Itself, not Missing.
    pProblem->strTitle = strTitle;
    pProblem->strBack = strBack;
    if (strBack.compare(strTitle, Qt::CaseInsensitive) == 0) {
        pProblem->eKind = CBackProblem::Itself;
        return false;
    }
    if (!IsTitle(strBack)) {
        pProblem->eKind = CBackProblem::Missing;
        return false;
    }
    return true;
}

std::optional<CTitleDesign> CDesignReader::ReadBack(const CTitleDesign& title) {
    // Spaces around the name are ignored, and a name of spaces alone means no back. The problem
    // found is dropped here, as BackProblems repeats the check for whoever wants the reason.
    const QString strBack = title.strBackTitle.trimmed();
    CBackProblem problem;
    if (strBack.isEmpty() || !CheckBack(title.strName, strBack, &problem))
        return std::nullopt;
    // A back's own BackTitle is never followed: a card has two faces.
    return ReadTitle(strBack);
}

std::vector<CBackProblem> CDesignReader::BackProblems() {
    const CProfileStore::CSnapshot snapshot(m_profile);
    std::vector<CBackProblem> problems;
    const QString strTitle = Text(kOption, kCurTitleKey.strName, kCurTitleKey.strDefault);
    const QString strTitle2 = Text(kOption, kCurTitle2Key.strName, strTitle);
    // A title used in both columns is checked once, so the same problem is not reported twice.
    QStringList titles{strTitle};
    if (strTitle2 != strTitle)
        titles << strTitle2;
    for (const QString& strName : titles) {
        // Reads just this one key instead of the whole title, trimmed as in ReadBack so that both
        // judge the same name.
        const QString strBack =
            Text(strName, kBackTitleKey.strName, kBackTitleKey.strDefault).trimmed();
        CBackProblem problem;
        if (!strBack.isEmpty() && !CheckBack(strName, strBack, &problem))
            problems.push_back(problem);
    }
    return problems;
}

// The reader holds nothing but a reference to the profile, so a temporary one is enough. This call
// and ReadAppDesign take separate snapshots, and a write between the two can make their results
// differ.
std::vector<CBackProblem> ReadAppBackProblems() {
    return CDesignReader(GetAppProfile()).BackProblems();
}

CCardDesign ReadAppDesign() {
    return CDesignReader(GetAppProfile()).Read();
}
