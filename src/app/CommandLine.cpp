/*
 * Handles the command line in two stages. HandleEarly scans the raw arguments for the options that
 * only print; Parse then reads the rest, checks the one file allowed and keeps its path. Both
 * write *pnExit only when the program is to end, but signal that with opposite results: true from
 * HandleEarly, false from Parse.
 */
#include "app/CommandLine.h"

#include "dialogs/ProfileCheckText.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ProfileFileCheck.h"
#include "tools/ToolArguments.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {

void PrintError(const QString& strText) {
    std::fprintf(stderr, "%s\n", strText.toLocal8Bit().constData());
}

} // namespace

bool CCommandLine::HandleEarly(int argc, char** argv, int* pnExit) {
    for (int i = 1; i < argc; ++i) {
        // Whatever follows a bare -- is not an option, so "-- --help" prints no usage here.
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(LoadResString(IDS_CMD_USAGE).toLocal8Bit().constData(), stdout);
            *pnExit = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zarvok %s\n", ZARVOK_VERSION);
            *pnExit = 0;
            return true;
        }
    }
    return false;
}

bool CCommandLine::Parse(int argc, char** argv, int* pnExit) {
    CToolArguments parser;
    parser.AddHelpAndVersion();
    CToolArguments::CError error;
    if (!parser.Parse(argc, argv, &error)) {
        PrintError(LoadResString(IDS_CMD_UNKNOWN_OPTION).arg(error.strOption));
        *pnExit = 2;
        return false;
    }
    const QByteArrayList files = parser.Positional();
    if (files.size() > 1) {
        PrintError(LoadResString(IDS_CMD_TOO_MANY_FILES));
        *pnExit = 2;
        return false;
    }
    if (files.isEmpty())
        return true;
    const QByteArray& path = files.front();
    const CProfileFileCheck::CResult result = CProfileFileCheck::Check(path);
    if (!result.IsOpenable()) {
        PrintError(LoadResString(IDS_CMD_CANNOT_OPEN)
                       .arg(ProfileCheckText(result, CToolArguments::Text(path))));
        *pnExit = 1;
        return false;
    }
    // Made absolute while the current folder is still the one the name was given against, then
    // encoded back to file name bytes.
    m_file = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
    return true;
}
