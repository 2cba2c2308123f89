// zarvok's command line: --help and --version print and end without a window, a wrong option
// or a file that is no profile ends with the batch tools' exit codes before any window.
#include "TempProfile.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct CRun {
    int nExit = -1;
    QString strOut;
    QString strErr;
};

// Runs the program; without a display when bDisplay is false, so that any window would fail.
CRun RunZarvok(const QStringList& args, bool bDisplay) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!bDisplay) {
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZARVOK_APP_BIN), args);
    CRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.strOut = QString::fromUtf8(process.readAllStandardOutput());
    run.strErr = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST(CommandLine, HelpAndVersionPrintWithoutAWindow) {
    const CRun help = RunZarvok({"--help"}, false);
    EXPECT_EQ(help.nExit, 0) << help.strErr.toStdString();
    EXPECT_TRUE(help.strOut.startsWith("使い方: zarvok [オプション] [ファイル]"))
        << help.strOut.toStdString();
    EXPECT_TRUE(help.strOut.contains("--version"));
    EXPECT_EQ(RunZarvok({"-h"}, false).strOut, help.strOut);
    const CRun version = RunZarvok({"--version"}, false);
    EXPECT_EQ(version.nExit, 0);
    EXPECT_EQ(version.strOut, QStringLiteral("zarvok %1\n").arg(ZARVOK_VERSION));
    EXPECT_TRUE(version.strErr.isEmpty()) << version.strErr.toStdString();
}

// Refused before a window opens: the offscreen platform runs the program, which would stay.
TEST(CommandLine, AWrongLineOrAFileThatIsNoProfileEndsWithTheToolsExitCodes) {
    CTempProfile profile;
    const QString strText = profile.Dir() + "/letter.txt";
    QFile file(strText);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Dear Sir,\n");
    file.close();
    const QString strFifo = profile.Dir() + "/fifo.ini";
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    const struct {
        QStringList args;
        int nExit;
        const char* pszErr;
    } cases[] = {
        {{"--bogus"}, 2, "zarvok: 知らないオプションです: --bogus\n"},
        {{"a.ini", "b.ini"}, 2, "zarvok: ファイルは一つだけ指定できます。\n"},
        {{profile.Dir() + "/none.ini"}, 1, "が見つかりません。"},
        {{strText}, 1, "は設定ファイルではありません"},
        {{strFifo}, 1, "はふつうのファイルではありません"},
        {{profile.Dir()}, 1, "はフォルダです。"},
        {{"--", "--help"}, 1, "--help が見つかりません。"},
    };
    for (const auto& c : cases) {
        QStringList args = {"-platform", "offscreen"};
        args += c.args;
        const CRun run = RunZarvok(args, true);
        EXPECT_EQ(run.nExit, c.nExit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.strErr.contains(QString::fromUtf8(c.pszErr)))
            << c.args.join(' ').toStdString() << ": " << run.strErr.toStdString();
        EXPECT_TRUE(run.strOut.isEmpty());
    }
}
