// Every string the code names by ID is in the string table, and no two tables give one ID.
#include "res/Resource.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The sources are searched as text, so an ID counts only where a decimal number follows its equals
// sign; an enumerator that takes its value from the one before it is not seen.
TEST(StringTable, EveryStringIdTheCodeUsesHasAString) {
    // "IDS_NAME = 6501" in an enum, "constexpr int IDS_NAME = 7001;" in a header.
    const QRegularExpression re(QStringLiteral("\\b((?:AFX_)?ID[SP]_[A-Z0-9_]+)\\s*=\\s*(\\d+)"));
    int nFound = 0;
    QDirIterator it(QStringLiteral(ZARVOK_SOURCE_DIR), {"*.h", "*.cpp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
        const QString strText = QString::fromUtf8(file.readAll());
        for (auto match = re.globalMatch(strText); match.hasNext();) {
            const auto m = match.next();
            ++nFound;
            // EXPECT rather than ASSERT, so that one run lists every missing string.
            EXPECT_TRUE(HasResString(m.captured(2).toInt()))
                << m.captured(1).toStdString() << " = " << m.captured(2).toStdString() << " in "
                << strPath.toStdString();
        }
    }
    // A wrong directory or a pattern that matches nothing would leave the loop idle and the test
    // green; this floor turns that into a failure.
    EXPECT_GT(nFound, 50);
}

TEST(StringTable, NoIdIsGivenTwice) {
    QSet<QString> ids;
    QDirIterator it(QStringLiteral(":/res/strings"), {"*.json"}, QDir::Files);
    int nFiles = 0;
    while (it.hasNext()) {
        const QString strPath = it.next();
        ++nFiles;
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
        // QJsonObject holds a key once, so the comparison is between files, not within one.
        for (const QString& strId : obj.keys()) {
            EXPECT_FALSE(ids.contains(strId))
                << strId.toStdString() << " again in " << strPath.toStdString();
            ids.insert(strId);
        }
    }
    // Without the resources linked in, the iterator finds no file and nothing above would fail.
    EXPECT_GT(nFiles, 3);
}

} // namespace
