// zarvok-print: renders the card sheet pages to a file, exactly as printing does.
#include "gdi/OutputFile.h"
#include "gdi/PageDevice.h"
#include "gdi/PainterDC.h"
#include "gdi/PipelinedPrint.h"
#include "gdi/TraceDC.h"
#include "settings/DesignReader.h"
#include "settings/MergeList.h"
#include "settings/PrintSides.h"
#include "settings/ProfileStore.h"
#include "tools/ToolArguments.h"
#include "view/CardSheet.h"
#include "view/ControlText.h"
#include "view/MergeGlyphs.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

// Turns a command line into rendered card pages and an exit status. main sets up the allocator and
// Qt, then Print parses the options into a COptions, loads the design and an optional merge list
// into one CCardSheet, and settles the page range before any output is opened. Two paths then draw
// that same sheet: the trace goes through RunPrintLoop into a CTraceDC, while PDF, PNG and SVG go
// through RunPrintLoopPipelined into a page device. Usage returns 2 for a bad command line and
// Fail returns 1 for a job that cannot be done, so a caller reports and returns in one statement.
const char kUsage[] =
    "Usage: zarvok-print [--profile FILE] [--pages A[-B]] [--single-card] [--paper NAME]\n"
    "                    [--dpi N] [--offset X,Y] [--merge FILE] [--sides SIDES] OUTPUT\n"
    "\n"
    "Renders the card sheet pages of the current title as printing does.\n"
    "OUTPUT's extension picks the format: .pdf (one file), .png or .svg (one file per page,\n"
    "out-2.png for page 2), .jsonl (the drawing trace), or - (the trace on standard output).\n"
    "An option's value follows a blank or '=' (--pages=2-3); '--' ends the options.\n"
    "\n"
    "  --profile FILE  the profile to read (default: the program's own profile)\n"
    "  --pages A[-B]   pages to render (default: 1 to the title's MaxPage)\n"
    "  --single-card   render as the view does while the item dialog is open\n"
    "  --paper NAME    paper size, such as A4, A5, B5, Letter (default: A4)\n"
    "  --dpi N         resolution of PNG and SVG pages and of the PDF (default: 300, PDF 1200)\n"
    "  --offset X,Y    draw as a printer whose printable area starts X mm right of and Y mm\n"
    "                  below the page's corner (default: 0,0, the whole page); the trace is\n"
    "                  in the view's own units and does not move\n"
    "  --merge FILE    print one card per person of a CSV list whose header names card\n"
    "                  items (氏名1, 電話 ...) and 枚数, the copies; the pages the cards fill\n"
    "  --sides SIDES   front (default), back, duplex-long or duplex-short: the faces of the\n"
    "                  cards in printing order; back-short, manual-long and manual-short\n"
    "                  print the backs turned about the short edge, or the backs half of a\n"
    "                  manual two-sided job; the trace's page records then say each page's\n"
    "                  \"side\"\n"
    "  --help          show this text\n"
    "  --version       show the version\n";

// Told when the title's MaxPage is past the pages a number of the profile can count (%1 the
// value as stored, %2 the last page printing offers).
const char kMaxPagePastLimit[] =
    "最大印刷ページ数 MaxPage=%1 は大きすぎます。印刷できるのは %2 ページまでです。";

int Usage(const QString& strMessage) {
    // The finished text goes through %s, so a percent sign in a file name or cell is printed and
    // not taken as a format.
    std::fprintf(stderr, "zarvok-print: %s\n", qUtf8Printable(strMessage));
    std::fprintf(stderr, "Try 'zarvok-print --help' for more information.\n");
    return 2;
}

int Fail(const QString& strMessage) {
    std::fprintf(stderr, "zarvok-print: %s\n", qUtf8Printable(strMessage));
    return 1;
}

// Tries each of Qt's standard sizes in enum order and takes the first whose key or display name
// matches without regard to case, so "a4" finds A4. On failure *pSize keeps its old value.
bool FindPaper(const QString& strName, QPageSize* pSize) {
    for (int n = 0; n <= int(QPageSize::LastPageSize); ++n) {
        const auto id = QPageSize::PageSizeId(n);
        // Custom names no fixed dimensions, so "--paper custom" has to end as an unknown paper.
        if (id == QPageSize::Custom)
            continue;
        if (QPageSize::key(id).compare(strName, Qt::CaseInsensitive) == 0 ||
            QPageSize::name(id).compare(strName, Qt::CaseInsensitive) == 0) {
            *pSize = QPageSize(id);
            return true;
        }
    }
    return false;
}

// Accepts whole numbers from 1 up to the largest int. toInt clears bOk on overflow as well as on
// stray text, so "99999999999" is refused and not wrapped. Because 0 can never come out of here,
// COptions is free to use it for "not given".
bool ParsePositive(const QString& str, int* pValue) {
    bool bOk = false;
    const int n = str.toInt(&bOk);
    if (!bOk || n < 1)
        return false;
    *pValue = n;
    return true;
}

// File names are kept in the bytes of the command line: they need not be UTF-8.
struct COptions {
    // Empty means that --profile was not given and the program's own profile is used;
    // ParseArguments refuses an empty name typed by the user.
    QByteArray profile;
    // A single "-" stands for standard output; otherwise the suffix of these bytes selects the
    // format.
    QByteArray output;
    QByteArray merge;
    // First and last page, counted from 1 and both included. nFrom stays 0 without --pages, and
    // Print then fills in the whole range once the sheet has told it the last page.
    int nFrom = 0;
    int nTo = 0;
    bool bSingleCard = false;
    QPageSize pageSize{QPageSize::A4};
    // 0 until --dpi is given, since the default depends on the output format and is chosen only in
    // Print.
    int nDpi = 0;
    // Kept in millimetres as typed; both output paths divide by 25.4 to get inches, so 12.7
    // becomes 0.5.
    QPointF ptOffsetMM;
    CPrintSides sides;
};

// "X,Y" in millimetres, each from 0 to 100.
bool ParseOffset(const QString& str, QPointF* pOffset) {
    // The comma separates the two numbers and cannot be a decimal mark: "4.2,3" gives 4.2 and 3,
    // while "4,2,3" has three parts and is refused.
    const QStringList parts = str.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    double d[2];
    for (int i = 0; i < 2; ++i) {
        bool bOk = false;
        d[i] = parts[i].trimmed().toDouble(&bOk);
        if (!bOk || !(d[i] >= 0 && d[i] <= 100))
            return false;
    }
    *pOffset = QPointF(d[0], d[1]);
    return true;
}

// 0 when the arguments are good, otherwise the exit status (after the message).
int ParseArguments(int argc, char** argv, COptions* pOpt, bool* pbExit) {
    *pbExit = false;
    // Each option's name, and for those that take a value what is said when it is missing.
    static const struct {
        // Name without the leading dashes, as the parser wants it; refuse puts them back when it
        // compares. The same table registers the options and words their errors, so a new option
        // with a value needs a row here and its own block below.
        const char* pszName;
        const char* pszNeeds;
    } kOptions[] = {
        {"profile", "--profile needs a file name"},
        {"pages", "--pages needs a page or a range such as 2-5"},
        {"merge", "--merge needs a file name"},
        {"paper", "--paper needs a paper name such as A4"},
        {"dpi", "--dpi needs a number"},
        {"offset", "--offset needs X,Y in millimetres, such as 4.2,3"},
        {"sides", "--sides needs front, back, duplex-long or duplex-short"},
    };
    CToolArguments parser;
    parser.AddHelpAndVersion();
    parser.AddOption({"single-card"});
    for (const auto& option : kOptions)
        parser.AddOption({option.pszName}, true);
    // An option refused as typed ("--pages"): one the tool knows can only lack its value.
    auto refuse = [](const QString& strOption) {
        // Only options that take a value are in the table. Anything else, such as
        // "--single-card=1", falls through to the unknown option message with its text as typed.
        for (const auto& option : kOptions) {
            if (strOption == QString("--") + option.pszName)
                return Usage(option.pszNeeds);
        }
        return Usage(QString("unknown option '%1'").arg(strOption));
    };
    CToolArguments::CError error;
    if (!parser.Parse(argc, argv, &error))
        return refuse(error.strOption);
    // Help and version are handled before the values are checked, so "--help" works without an
    // OUTPUT. The status is 0 here as it is for good arguments, and *pbExit is what tells Print to
    // stop.
    if (parser.ShowHelpOrVersion("zarvok-print", kUsage)) {
        *pbExit = true;
        return 0;
    }
    pOpt->bSingleCard = parser.IsSet("single-card");
    // An empty file name is no file name.
    for (const auto& [pszName, pFile] :
         {std::pair{"profile", &pOpt->profile}, std::pair{"merge", &pOpt->merge}}) {
        // Both file names stay as bytes. An empty one gets the same message as a missing value,
        // because Print reads an empty profile or merge as "option not given".
        if (parser.IsSet(pszName)) {
            *pFile = parser.Value(pszName);
            if (pFile->isEmpty())
                return refuse(QString("--") + pszName);
        }
    }
    if (parser.IsSet("pages")) {
        const QString strValue = CToolArguments::Text(parser.Value("pages"));
        static const QRegularExpression re("^(\\d+)(?:-(\\d+))?$");
        const auto match = re.match(strValue);
        // For "2-5" the captures are "2" and "5"; for "7" the second one is empty. The pattern
        // lets through "0" and numbers too long for an int, which ParsePositive then refuses.
        if (!match.hasMatch() || !ParsePositive(match.captured(1), &pOpt->nFrom))
            return Usage(QString("bad page range '%1': give A or A-B, from 1").arg(strValue));
        // A single page is a range of one: "7" becomes 7 to 7 unless a second number replaces the
        // end.
        pOpt->nTo = pOpt->nFrom;
        if (!match.captured(2).isEmpty() && !ParsePositive(match.captured(2), &pOpt->nTo))
            return Usage(QString("bad page range '%1'").arg(strValue));
        if (pOpt->nTo < pOpt->nFrom)
            return Usage(
                QString("bad page range '%1': the last page comes before the first").arg(strValue));
    }
    if (parser.IsSet("paper")) {
        const QString strValue = CToolArguments::Text(parser.Value("paper"));
        if (!FindPaper(strValue, &pOpt->pageSize))
            return Usage(QString("unknown paper '%1'").arg(strValue));
    }
    if (parser.IsSet("dpi")) {
        const QString strValue = CToolArguments::Text(parser.Value("dpi"));
        // nDpi may already hold the refused number when this fails; that does no harm because the
        // error status ends the run before it is used.
        if (!ParsePositive(strValue, &pOpt->nDpi) || pOpt->nDpi < 10 || pOpt->nDpi > 2400)
            return Usage(QString("bad resolution '%1': give 10 to 2400").arg(strValue));
    }
    if (parser.IsSet("offset")) {
        const QString strValue = CToolArguments::Text(parser.Value("offset"));
        if (!ParseOffset(strValue, &pOpt->ptOffsetMM))
            return Usage(
                QString("bad offset '%1': give X,Y in millimetres, 0 to 100").arg(strValue));
    }
    if (parser.IsSet("sides")) {
        const QString strValue = CToolArguments::Text(parser.Value("sides"));
        if (!ParsePrintSides(strValue, &pOpt->sides))
            return Usage(QString("bad sides '%1': give front, back, duplex-long or duplex-short")
                             .arg(strValue));
    }
    const QByteArrayList outputs = parser.Positional();
    if (outputs.isEmpty())
        return Usage("no output file given");
    if (outputs.size() > 1)
        return Usage(
            QString("more than one output given ('%1')").arg(CToolArguments::Text(outputs[1])));
    pOpt->output = outputs.front();
    return 0;
}

// The result completes "it is not a regular file but ..." in DescribeProblem, so each text has to
// fit after those words.
QString FileKindText(CMergeProblem::EFileKind eFile) {
    switch (eFile) {
    case CMergeProblem::Directory:
        return "a directory";
    case CMergeProblem::Fifo:
        return "a FIFO";
    case CMergeProblem::CharDevice:
        return "a character device";
    case CMergeProblem::BlockDevice:
        return "a block device";
    case CMergeProblem::Socket:
        return "a socket";
    case CMergeProblem::OtherKind:
        break;
    }
    return "of an unknown kind";
}

// Texts from the list are escaped: an escape sequence in a cell must not reach the terminal.
QString DescribeProblem(const CMergeProblem& problem) {
    // A quoting fault may lie in the header, which has no row number.
    const bool bInRow = problem.nRow > 0;
    // Only the two quoting faults use strRow; the other kinds that name a row insert the number
    // themselves. A stray quote with nRow 0 reads "the header, column 3: ..." and ends with "the
    // list cannot be read", since no row could be left out to save the rest.
    const QString strRow = bInRow ? QString("row %1").arg(problem.nRow) : QString("the header");
    switch (problem.eKind) {
    case CMergeProblem::CannotRead:
        return problem.strDetail;
    case CMergeProblem::NotAFile:
        return QString("it is not a regular file but %1").arg(FileKindText(problem.eFile));
    case CMergeProblem::TooBig:
        return QString("the list is too big (%1 bytes; at most %2)")
            .arg(problem.nSize)
            .arg(CMergeList::kMaxFileBytes);
    case CMergeProblem::Cancelled:
        return "the reading was stopped";
    case CMergeProblem::NotCsv:
        return QString("not a CSV list (%1)").arg(problem.strDetail);
    case CMergeProblem::UnknownHeader:
        // The cell's text is inserted by the last arg call here and in the cases below. Each arg
        // call replaces the lowest place marker left in the string, so a "%2" inside a cell would
        // be filled in by any arg call that came after it.
        return QString("column %1: '%2' names no card item; the column is not used")
            .arg(problem.nColumn)
            .arg(EscapeControls(problem.strDetail));
    case CMergeProblem::TooManyCells:
        return QString("row %1, column %2: more cells than the header; the row is left out")
            .arg(problem.nRow)
            .arg(problem.nColumn);
    case CMergeProblem::LineBreak:
        return QString("row %1, column %2: a line break in the cell; the row is left out")
            .arg(problem.nRow)
            .arg(problem.nColumn);
    case CMergeProblem::TooLong:
        return QString("row %1, column %2: longer than 259 bytes; the row is left out")
            .arg(problem.nRow)
            .arg(problem.nColumn);
    case CMergeProblem::NoGlyph:
        return QString("row %1, column %2: no font draws '%3'; the row is left out")
            .arg(problem.nRow)
            .arg(problem.nColumn)
            .arg(EscapeControls(problem.strDetail));
    case CMergeProblem::StrayQuote:
        return QString("%1, column %2: a quote inside the cell (quote the whole cell and double "
                       "its quotes); %3")
            .arg(strRow)
            .arg(problem.nColumn)
            .arg(bInRow ? "the row is left out" : "the list cannot be read");
    case CMergeProblem::OpenQuote:
        return QString("%1, column %2: a quote that is never closed; nothing from %3 on can be "
                       "read")
            .arg(strRow)
            .arg(problem.nColumn)
            .arg(bInRow ? "this row" : "the header");
    case CMergeProblem::TwoColumns:
        return QString("columns %1 and %2 of the header both name '%3'; keep one of them")
            .arg(problem.nOtherColumn)
            .arg(problem.nColumn)
            .arg(EscapeControls(problem.strDetail));
    case CMergeProblem::BadCopies:
        return QString("row %1, column %2: 枚数 '%3' is not a whole number from 0 to 1000; the "
                       "row is left out")
            .arg(problem.nRow)
            .arg(problem.nColumn)
            .arg(EscapeControls(problem.strDetail));
    }
    return QString();
}

// True when a number stored as text is past the 16-bit range it is read in, so that it reads
// as the range's end.
bool IsPastNumberRange(const QString& strValue) {
    static const QRegularExpression re("^[ \\t]*\\+?0*(\\d+)");
    // Leading blanks, a plus sign and zeros are skipped so that the digit count reflects the size:
    // "0040000" gives "40000". A negative number or plain text does not match, captures nothing
    // and counts as 0, which is in range.
    const QString strDigits = re.match(strValue).captured(1);
    // The length test comes first because a very long number would make toInt fail and return 0,
    // which would look small. Five digits always fit an int, so "32767" is in range and "32768" is
    // past it.
    return strDigits.size() > 5 || strDigits.toInt() > 32767;
}

// Qt's own chatter (a missing runtime directory, platform notes) is not the user's business;
// only its hard errors are shown.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& strMessage) {
    // Debug, info and warning messages are dropped here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "zarvok-print: %s\n", qUtf8Printable(strMessage));
}

// Everything after the application is set up; the exit status.
int Print(int argc, char** argv) {
    COptions opt;
    bool bExit = false;
    // A non-zero status means that the message is already out; bExit with status 0 means that help
    // or the version was shown.
    if (const int nStatus = ParseArguments(argc, argv, &opt, &bExit); nStatus != 0 || bExit)
        return nStatus;

    // The bytes are what gets opened. strProfile is decoded from them for display and may not lead
    // back to the same file when the name is not valid UTF-8.
    const QByteArray profilePath =
        opt.profile.isEmpty() ? CProfileStore::DefaultFilePath() : opt.profile;
    const QString strProfile = QFile::decodeName(profilePath);
    bool bExists = false;
    const QString strProblem = ProfileReadProblem(profilePath, &bExists);
    // The two-argument form of arg fills both markers in one pass, so a "%2" in the file name is
    // not taken for a marker.
    if (!strProblem.isEmpty())
        return Fail(QString("cannot read the profile '%1': %2").arg(strProfile, strProblem));
    // A missing file is an error only when the user named it. Without --profile the run goes on
    // with what CDesignReader makes of a store that has no file.
    if (!opt.profile.isEmpty() && !bExists)
        return Fail(QString("cannot read the profile '%1': no such file").arg(strProfile));

    // The design is read once: every page of the job is drawn from it.
    CProfileStore profile(strProfile);
    // The constructor got only the decoded name, so the exact bytes have to be set before the
    // design is read on the next lines.
    profile.SetFilePath(profilePath);
    CCardSheet sheet;
    sheet.SetDesign(CDesignReader(profile).Read());
    sheet.SetSingleCard(opt.bSingleCard);
    sheet.SetPrintSides(opt.sides);
    sheet.LoadPictures();
    // A picture problem is only reported and leaves the exit status alone. The keys are escaped
    // because they come from the profile.
    for (auto it = sheet.GetPictureProblems().cbegin(); it != sheet.GetPictureProblems().cend();
         ++it)
        std::fprintf(stderr, "zarvok-print: picture '%s': %s; the cards print without it\n",
                     qUtf8Printable(EscapeControls(it.key())), qUtf8Printable(it.value()));

    // Declared outside the if because the sheet is given its address and the list is needed until
    // the last page is drawn.
    CMergeList mergeList;
    if (!opt.merge.isEmpty()) {
        // The name's bytes are opened; its text is only for the messages.
        const QString strMerge = EscapeControls(QFile::decodeName(opt.merge));
        // Loading can succeed and still leave problems, such as a row left out. Only when it fails
        // does the loop below turn the first problem into the exit status; otherwise each is
        // printed and the job goes on.
        const bool bLoaded = mergeList.LoadFile(opt.merge);
        // As the dialog reads it: a card with a box for a character is not printed.
        if (bLoaded)
            MergeGlyphs::LeaveOutUnprintable(&mergeList);
        for (const CMergeProblem& problem : mergeList.GetProblems()) {
            const QString strMessage = QString("'%1': %2").arg(strMerge, DescribeProblem(problem));
            if (!bLoaded)
                return Fail("cannot use the merge list " + strMessage);
            std::fprintf(stderr, "zarvok-print: %s\n", qUtf8Printable(strMessage));
        }
        // The list counts more problems than it keeps. With 120 counted and 100 kept, for
        // instance, this line reports 20 more.
        if (const std::int64_t nMore =
                mergeList.GetProblemCount() - std::int64_t(mergeList.GetProblems().size());
            nMore > 0)
            std::fprintf(stderr, "zarvok-print: '%s': %lld more problems not shown\n",
                         qUtf8Printable(strMerge), (long long)nMore);
        // A sheet of cut lines only is no job.
        if (mergeList.GetCardCount() == 0)
            return Fail(QString("'%1': nothing to print: %2")
                            .arg(strMerge, mergeList.GetRowCount() == 0
                                               ? "the merge list has no rows"
                                               : "no row of the merge list gives a card"));
        // Has to come before OnPreparePrinting, because with a merge list the last page follows
        // from the cards and not from the title's MaxPage.
        sheet.SetMerge(&mergeList);
    }

    CPrintInfo info;
    info.m_bDirect = true;
    if (!sheet.OnPreparePrinting(&info))
        return Fail("printing was cancelled");
    // The last page that may be printed; the given range is checked against it and an absent one
    // is completed from it.
    const int nMaxPage = info.GetMaxPage();
    // The whole range, or a page past it, would stop short of what the title asks for.
    if (opt.merge.isEmpty() && (opt.nFrom == 0 || opt.nTo > nMaxPage)) {
        // Read again as text because the number has already been cut to its range by then: a
        // stored 40000 cannot be told from 32767 any more. This is only a notice, and the run goes
        // on to the checks below.
        const QString strMaxPage =
            profile.GetProfileString(CurrentTitle(), QStringLiteral("MaxPage"), QString());
        if (IsPastNumberRange(strMaxPage))
            std::fprintf(stderr, "zarvok-print: %s\n",
                         qUtf8Printable(QString::fromUtf8(kMaxPagePastLimit)
                                            .arg(EscapeControls(strMaxPage.trimmed()))
                                            .arg(nMaxPage)));
    }
    if (opt.nFrom == 0) {
        opt.nFrom = 1;
        opt.nTo = nMaxPage;
    }
    // A range that runs past the end is refused and not shortened: "--pages 3-9" with 5 pages ends
    // with status 2 and writes nothing.
    if (opt.nTo > nMaxPage)
        return Usage(QString("page %1 is past the last page %2 (%3)")
                         .arg(opt.nTo)
                         .arg(nMaxPage)
                         .arg(opt.merge.isEmpty() ? "the title's MaxPage"
                                                  : "the last of the merge list's cards"));
    info.SetPageRange(opt.nFrom, opt.nTo);
    // Both ends count, so 2 to 3 is two pages. The checks above make this at least 1 whenever
    // --pages was given.
    const int nPages = opt.nTo - opt.nFrom + 1;

    // The counter rewrites one line with a carriage return, which makes sense only on a terminal;
    // short jobs of under 20 pages stay silent.
    const bool bProgress = isatty(STDERR_FILENO) && nPages >= 20;
    auto progress = [&](int nPage) {
        if (bProgress) {
            // Counts from the start of the range: for pages 5 to 30, page 7 is shown as 3 of 26.
            // The newline after the last page keeps later messages off the counter's line.
            const int nDone = nPage - opt.nFrom + 1;
            std::fprintf(stderr, "\rzarvok-print: page %d of %d", nDone, nPages);
            if (nDone == nPages)
                std::fputc('\n', stderr);
        }
        return true;
    };

    const QSizeF sizeInches = opt.pageSize.size(QPageSize::Inch);
    const QString strOutput = QFile::decodeName(opt.output);
    const QByteArray ext = PathSuffix(opt.output);
    if (opt.output == "-" || ext == "jsonl") {
        // Hundredths of an inch with y growing upwards, hence the negative bottom: Letter, 8.5 by
        // 11 inches, gives right 850 and bottom -1100. int() drops any fraction.
        const CRect rcPage{0, 0, int(sizeInches.width() * 100), -int(sizeInches.height() * 100)};
        info.m_rectDraw = rcPage;
        // The back pages of a printer with an offset lie where that printer puts them.
        info.SetPaperInches(sizeInches.width(), sizeInches.height(), opt.ptOffsetMM.x() / 25.4,
                            opt.ptOffsetMM.y() / 25.4);
        const bool bTwoSided = opt.sides.eSides != ESides::Front;
        // Shared by standard output and file output. The CTraceDC lives only inside this call, so
        // it is gone before the caller flushes or commits the device.
        auto trace = [&](QIODevice* pOut) {
            CTraceDC dc(pOut, CRect{rcPage.left, rcPage.top, rcPage.right, rcPage.bottom});
            // A front-only job's records stay as they always were.
            if (bTwoSided)
                dc.SetPageFields([&](int nPage) {
                    return QByteArray(sheet.IsBackPage(nPage) ? "\"side\":\"back\""
                                                              : "\"side\":\"front\"");
                });
            // Both parts are needed: the loop may reach its end although the trace could not be
            // written in full.
            return RunPrintLoop(&sheet, &dc, &info, progress) && dc.IsOk();
        };
        auto cannot = [&](const QString& strReason) {
            return Fail(QString("cannot write '%1': %2").arg(strOutput, strReason));
        };
        if (opt.output == "-") {
            QFile stdOut;
            if (!stdOut.open(stdout, QIODevice::WriteOnly))
                return cannot(stdOut.errorString());
            const bool bOk = trace(&stdOut);
            // Written data may still sit in a buffer, so a full disk can show up only at this
            // flush. The error is therefore tested after it, even when trace succeeded.
            stdOut.flush();
            if (!bOk || stdOut.error() != QFileDevice::NoError)
                return cannot(stdOut.errorString());
            return 0;
        }
        // A regular file is written aside and replaces the old one only when complete.
        COutputFile out(opt.output);
        if (!out.Open())
            return cannot(out.GetReason());
        // The order matters: when trace fails, Commit is skipped and a half-written trace does not
        // replace the old file.
        if (!trace(out.GetDevice()) || !out.Commit())
            return cannot(out.GetReason());
        return 0;
    }

    // An explicit --dpi wins for every format.
    const int nDpi = opt.nDpi ? opt.nDpi : (ext == "pdf" ? 1200 : 300);
    QString strError;
    std::unique_ptr<CPageDevice> pDevice = CreateOffsetDevice(
        CreateFileDevice(opt.output, opt.pageSize, nDpi, nPages, &strError), opt.ptOffsetMM / 25.4);
    if (!pDevice) {
        // With an unknown suffix the command line is at fault, so the status is 2; with a known
        // one the device itself could not be made, which is status 1.
        if (ext != "pdf" && ext != "png" && ext != "svg")
            return Usage(strError);
        return Fail(strError);
    }
    const bool bOk = RunPrintLoopPipelined(&sheet, pDevice.get(), &info, progress);
    // Called even after a failed loop, and before the error text is fetched, because finishing can
    // fail by itself and leave the reason in the device.
    const bool bFinished = pDevice->Finish();
    if (!bOk || !bFinished)
        return Fail(pDevice->GetError().isEmpty() ? QString("cannot write '%1'").arg(strOutput)
                                                  : pDevice->GetError());
    return 0;
}

} // namespace

// The order of the steps matters: the allocator settings come before the large allocations, and
// the platform and message handler have to be in place before QGuiApplication is constructed,
// since it loads the platform plugin and may log while doing so.
int main(int argc, char** argv) {
    // The PDF writer reads every page through a fresh buffer of about 10 MB and zlib's state
    // of about 256 KB: kept on the heap and never given back, they cost no page faults and no
    // mmap and munmap for each page.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Free memory at the top of the heap goes back to the system only beyond 64 MiB, so a freed 10
    // MB page buffer stays for the next page.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // Each growth of the heap asks for 16 MiB extra, so that it has to grow less often.
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    // The tool shows no window; it needs the fonts of a GUI application only.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    // Qt takes its own options (-platform) out of argc and argv.
    QGuiApplication app(argc, argv);
    return FinishStandardOutput("zarvok-print", Print(argc, argv));
}
