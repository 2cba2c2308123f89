// Every string the code names by ID is in the string table, and no two tables give one ID; each
// layer declares its string IDs in one header, and one number has one name across them all.
#include "res/Resource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A string ID as the source declares it, with the file (below src/) it is declared in.
struct CIdDeclaration {
    // The tests fill this struct by position, so the order name, number, file must stay.
    QString strName;
    int nId;
    QString strFile;
};

// Every string ID declared under src/: "IDS_NAME = 6501" in an enum, "constexpr int
// IDS_NAME = 7001;" in a header, the framework's AFX_IDS_ and AFX_IDP_ ones alike.
std::vector<CIdDeclaration> StringIdDeclarations() {
    // Group 1 is the name, group 2 its decimal number. A mere use of an ID does not match, nor
    // does a comparison, since after the first = only spaces may come before the digits.
    static const QRegularExpression s_re(
        QStringLiteral("\\b((?:AFX_)?ID[SP]_[A-Z0-9_]+)\\s*=\\s*(\\d+)"));
    std::vector<CIdDeclaration> decls;
    const QDir dirSource(QStringLiteral(ZARVOK_SOURCE_DIR));
    QDirIterator it(dirSource.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        QFile file(strPath);
        // An ASSERT cannot stand in a function that returns a value, so the failure is recorded
        // and the scan goes on with the next file.
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << strPath.toStdString();
            continue;
        }
        const QString strText = QString::fromUtf8(file.readAll());
        for (auto match = s_re.globalMatch(strText); match.hasNext();) {
            const auto m = match.next();
            // The path is kept relative to the source folder, with forward slashes, because
            // EachLayerDeclaresItsStringIdsInOneHeader compares it with names such as
            // "res/ResourceIds.h".
            decls.push_back(
                {m.captured(1), m.captured(2).toInt(), dirSource.relativeFilePath(strPath)});
        }
    }
    return decls;
}

// One line for each number declared under two names and each name declared with two numbers.
QStringList IdConflicts(const std::vector<CIdDeclaration>& decls) {
    // Both maps point into decls, which must stay unchanged while they are in use. Each keeps the
    // first declaration it saw, and later ones are compared with that one.
    QHash<int, const CIdDeclaration*> byNumber;
    QHash<QString, const CIdDeclaration*> byName;
    QStringList conflicts;
    for (const CIdDeclaration& decl : decls) {
        const auto itNumber = byNumber.constFind(decl.nId);
        if (itNumber == byNumber.cend())
            byNumber.insert(decl.nId, &decl);
        else if ((*itNumber)->strName != decl.strName)
            conflicts.append(
                QStringLiteral("%1 is %2 (%3) and %4 (%5)")
                    .arg(decl.nId)
                    .arg((*itNumber)->strName, (*itNumber)->strFile, decl.strName, decl.strFile));
        // The name is checked whatever the number check found, so one declaration can add two
        // lines. In the case "both at once", IDS_B = 1 clashes with IDS_A by number but still
        // enters byName; IDS_B = 2 then clashes with it by name, which makes two.
        const auto itName = byName.constFind(decl.strName);
        if (itName == byName.cend())
            byName.insert(decl.strName, &decl);
        else if ((*itName)->nId != decl.nId)
            conflicts.append(QStringLiteral("%1 is %2 (%3) and %4 (%5)")
                                 .arg(decl.strName)
                                 .arg((*itName)->nId)
                                 .arg((*itName)->strFile)
                                 .arg(decl.nId)
                                 .arg(decl.strFile));
    }
    return conflicts;
}

TEST(StringTable, EveryStringIdTheCodeUsesHasAString) {
    const std::vector<CIdDeclaration> decls = StringIdDeclarations();
    for (const CIdDeclaration& decl : decls)
        EXPECT_TRUE(HasResString(decl.nId)) << decl.strName.toStdString() << " = " << decl.nId
                                            << " in " << decl.strFile.toStdString();
    // With no declarations the loop above would pass without checking anything, so a scan that
    // finds too few fails here.
    EXPECT_GT(decls.size(), 50u);
}

// A list of declarations and how many lines IdConflicts must return for it; pszWhat only labels a
// failure.
struct CConflictCase {
    const char* pszWhat;
    std::vector<CIdDeclaration> decls;
    int nConflicts;
};

TEST(StringIds, ConflictsAreOneNumberUnderTwoNamesOrOneNameWithTwoNumbers) {
    // A declaration repeated with the same name and number is no conflict here, even in two files;
    // EachLayerDeclaresItsStringIdsInOneHeader is the test that refuses it.
    const CConflictCase cases[] = {
        {"distinct", {{"IDS_A", 1, "a.h"}, {"IDS_B", 2, "a.h"}, {"AFX_IDS_C", 3, "b.h"}}, 0},
        {"one number, two names",
         {{"AFX_IDS_APP_TITLE", 57344, "a.h"}, {"IDS_APP_TITLE", 57344, "b.cpp"}},
         1},
        {"one name, two numbers", {{"IDS_A", 1, "a.h"}, {"IDS_A", 2, "b.h"}}, 1},
        {"both at once", {{"IDS_A", 1, "a.h"}, {"IDS_B", 1, "a.h"}, {"IDS_B", 2, "b.h"}}, 2},
        {"the same declaration twice", {{"IDS_A", 1, "a.h"}, {"IDS_A", 1, "b.h"}}, 0},
    };
    for (const CConflictCase& c : cases) {
        const QStringList conflicts = IdConflicts(c.decls);
        EXPECT_EQ(conflicts.size(), c.nConflicts)
            << c.pszWhat << ": " << conflicts.join(QLatin1String("; ")).toStdString();
    }
    // The message names both sides.
    const QStringList conflicts =
        IdConflicts({{"AFX_IDS_APP_TITLE", 57344, "a.h"}, {"IDS_APP_TITLE", 57344, "b.cpp"}});
    // This must stop the test on failure, as the next lines index the first entry.
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_TRUE(conflicts[0].contains(QLatin1String("AFX_IDS_APP_TITLE (a.h)")));
    EXPECT_TRUE(conflicts[0].contains(QLatin1String("IDS_APP_TITLE (b.cpp)")));
}

TEST(StringIds, NoNumberHasTwoNamesAndNoNameTwoNumbers) {
    const std::vector<CIdDeclaration> decls = StringIdDeclarations();
    const QStringList conflicts = IdConflicts(decls);
    // The conflicts are joined one to a line, so a single failure shows them all.
    EXPECT_TRUE(conflicts.isEmpty()) << conflicts.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(decls.size(), 100u);
}

// The printer's, the framework's and the program's strings, each in its layer's one header, each
// name once.
TEST(StringIds, EachLayerDeclaresItsStringIdsInOneHeader) {
    const QSet<QString> headers = {QStringLiteral("gdi/printer/PrinterIds.h"),
                                   QStringLiteral("platform/FrameworkIds.h"),
                                   QStringLiteral("res/ResourceIds.h")};
    // seen holds names, to catch a second declaration; used holds the files that declared
    // something.
    QSet<QString> seen;
    QSet<QString> used;
    for (const CIdDeclaration& decl : StringIdDeclarations()) {
        EXPECT_TRUE(headers.contains(decl.strFile))
            << decl.strName.toStdString() << " is declared in " << decl.strFile.toStdString();
        EXPECT_FALSE(seen.contains(decl.strName))
            << decl.strName.toStdString() << " is declared again in " << decl.strFile.toStdString();
        seen.insert(decl.strName);
        used.insert(decl.strFile);
    }
    // Equal sets also mean that each of the three headers declares at least one string ID, so one
    // that is emptied or moved fails here until the list above follows.
    EXPECT_EQ(used, headers);
}

TEST(StringTable, NoIdIsGivenTwice) {
    // The IDs of all tables gather in one set. A QJsonObject holds each key once, so a repeat
    // found below comes from another table.
    QSet<QString> ids;
    QDirIterator it(QStringLiteral(":/res/strings"), {"*.json"}, QDir::Files);
    int nFiles = 0;
    while (it.hasNext()) {
        const QString strPath = it.next();
        ++nFiles;
        QFile file(strPath);
        // A table that cannot be opened ends the test at once, unlike the source scan, which
        // carries on.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
        for (const QString& strId : obj.keys()) {
            EXPECT_FALSE(ids.contains(strId))
                << strId.toStdString() << " again in " << strPath.toStdString();
            ids.insert(strId);
        }
    }
    // A missing resource folder gives the iterator nothing and the loop would pass unnoticed, so
    // at least four tables must have been read.
    EXPECT_GT(nFiles, 3);
}

} // namespace
