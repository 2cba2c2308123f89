// The house the source lives in: each folder includes only the folders below it, and no folder
// holds more than a third of the code.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A source file below src/ and the folders of the headers it includes ("gdi/printer" for
// "gdi/printer/PrinterIds.h"), with the header itself.
struct CSourceFile {
    QString strPath;
    int nLines = 0;
    std::vector<std::pair<QString, QString>> includes;
};

std::vector<CSourceFile> SourceFiles() {
    static const QRegularExpression s_re(
        QStringLiteral("^#include \"(([a-z]+(?:/[a-z]+)*)/\\w+\\.h)\""),
        QRegularExpression::MultilineOption);
    std::vector<CSourceFile> files;
    const QDir dirSource(QStringLiteral(ZARVOK_SOURCE_DIR));
    QDirIterator it(dirSource.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << strPath.toStdString();
            continue;
        }
        const QByteArray text = file.readAll();
        CSourceFile source;
        source.strPath = dirSource.relativeFilePath(strPath);
        source.nLines = int(text.count('\n'));
        for (auto match = s_re.globalMatch(QString::fromUtf8(text)); match.hasNext();) {
            const auto m = match.next();
            source.includes.emplace_back(m.captured(2), m.captured(1));
        }
        files.push_back(source);
    }
    return files;
}

// The folder a file is in, below src/: "gdi/printer" for gdi/printer/CupsSpooler.cpp.
QString FolderOf(const QString& strPath) {
    return strPath.section(QLatin1Char('/'), 0, -2);
}

struct CLayerRule {
    const char* pszFolder;
    QStringList folders; // the folders its files may include from
    QStringList headers; // and single headers of other folders
};

// Each library's folder and what it stands on; "res/Resource.h" is the resource loader alone,
// without the program's IDs.
const std::vector<CLayerRule>& LayerRules() {
    static const std::vector<CLayerRule> s_rules = {
        {"wintypes", {"wintypes"}, {}},
        {"gdi", {"gdi", "wintypes"}, {}},
        {"gdi/printer", {"gdi/printer", "gdi", "wintypes"}, {"res/Resource.h"}},
        {"platform", {"platform", "gdi", "gdi/printer", "wintypes"}, {"res/Resource.h"}},
        {"settings", {"settings", "wintypes"}, {}},
        {"res", {"res", "wintypes"}, {}},
        {"view", {"view", "platform", "gdi", "settings", "res", "wintypes"}, {}},
        {"dialogs",
         {"dialogs", "view", "platform", "gdi", "gdi/printer", "settings", "res", "wintypes"},
         {}},
        {"tools", {"tools", "view", "gdi", "settings", "res", "wintypes"}, {}},
        {"app",
         {"app", "dialogs", "view", "platform", "gdi", "gdi/printer", "settings", "res",
          "wintypes"},
         // The command line reads as the batch tools' do.
         {"tools/ToolArguments.h"}},
    };
    return s_rules;
}

TEST(SourceTree, EachFolderIncludesOnlyTheFoldersBelowIt) {
    QHash<QString, const CLayerRule*> rules;
    for (const CLayerRule& rule : LayerRules())
        rules.insert(QString::fromLatin1(rule.pszFolder), &rule);
    int nIncludes = 0;
    for (const CSourceFile& file : SourceFiles()) {
        const QString strFolder = FolderOf(file.strPath);
        const auto it = rules.constFind(strFolder);
        if (it == rules.cend()) {
            ADD_FAILURE() << file.strPath.toStdString() << ": no layer rule for the folder "
                          << strFolder.toStdString() << " (add one to LayerRules)";
            continue;
        }
        for (const auto& [strFrom, strHeader] : file.includes) {
            ++nIncludes;
            EXPECT_TRUE((*it)->folders.contains(strFrom) || (*it)->headers.contains(strHeader))
                << file.strPath.toStdString() << " includes " << strHeader.toStdString();
        }
    }
    EXPECT_GT(nIncludes, 300);
}

// The window framework needs nothing of the program, the drawing library nothing of either.
TEST(SourceTree, TheRulesKeepTheLowerLayersApart) {
    QHash<QString, const CLayerRule*> rules;
    for (const CLayerRule& rule : LayerRules())
        rules.insert(QString::fromLatin1(rule.pszFolder), &rule);
    const struct {
        const char* pszFolder;
        const char* pszHeader;
    } forbidden[] = {
        {"platform", "res/ResourceIds.h"},
        {"platform", "view/CardSheet.h"},
        {"platform", "app/ZarvokApp.h"},
        {"gdi", "platform/WinApp.h"},
        {"gdi", "gdi/printer/PrinterDevice.h"},
        {"gdi/printer", "platform/PrintJob.h"},
        {"settings", "gdi/DC.h"},
        {"view", "dialogs/OptionsDlg.h"},
    };
    for (const auto& f : forbidden) {
        const CLayerRule* pRule = rules.value(QString::fromLatin1(f.pszFolder));
        ASSERT_NE(pRule, nullptr) << f.pszFolder;
        const QString strHeader = QString::fromLatin1(f.pszHeader);
        EXPECT_FALSE(pRule->folders.contains(FolderOf(strHeader)) ||
                     pRule->headers.contains(strHeader))
            << f.pszFolder << " may include " << f.pszHeader;
    }
}

TEST(SourceTree, NoFolderHoldsMoreThanAThirdOfTheCode) {
    QHash<QString, int> linesOf;
    int nTotal = 0;
    for (const CSourceFile& file : SourceFiles()) {
        linesOf[file.strPath.section(QLatin1Char('/'), 0, 0)] += file.nLines;
        nTotal += file.nLines;
    }
    ASSERT_GT(nTotal, 10000);
    for (auto it = linesOf.cbegin(); it != linesOf.cend(); ++it)
        EXPECT_LE(it.value() * 3, nTotal) << "src/" << it.key().toStdString() << " holds "
                                          << it.value() << " of " << nTotal << " lines";
}

} // namespace
