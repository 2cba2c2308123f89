// zarvok-print runs where no desktop is installed: it must not load Qt's widgets or printers.
#include "ToolRun.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The DT_NEEDED entries of an ELF file, as readelf lists them.
QStringList NeededLibraries(const QByteArray& path) {
    const CRun run = ExecBytes({QByteArray(ZARVOK_READELF), "-d", "-W", path});
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    QStringList needed;
    static const QRegularExpression s_re(QStringLiteral(R"(\(NEEDED\)\s+[^\[]*\[([^\]]+)\])"));
    auto it = s_re.globalMatch(QString::fromUtf8(run.out));
    while (it.hasNext())
        needed.append(it.next().captured(1));
    return needed;
}

} // namespace

TEST(PrintLink, ZarvokPrintNeedsNeitherWidgetsNorPrintSupport) {
    ASSERT_STRNE(ZARVOK_READELF, "") << "readelf (binutils) was not found at configure time";
    const QStringList needed = NeededLibraries(QByteArray(ZARVOK_BIN_DIR) + "/zarvok-print");
    const std::string strNeeded = needed.join(QLatin1Char(' ')).toStdString();
    // The list was read at all: the tool draws with Qt Gui.
    ASSERT_FALSE(needed.filter(QStringLiteral("libQt6Gui")).isEmpty()) << strNeeded;
    EXPECT_TRUE(needed.filter(QStringLiteral("libQt6Widgets")).isEmpty()) << strNeeded;
    EXPECT_TRUE(needed.filter(QStringLiteral("libQt6PrintSupport")).isEmpty()) << strNeeded;
}
