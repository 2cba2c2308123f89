// The real program on a real X server (Xvfb, the xcb platform): it starts, shows its window with
// its caption and menus, and quits through ﾌｧｲﾙ > 終了.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    QProcess m_xvfb;
    QString m_strDisplay;
    QTemporaryDir m_config;
    // The temporary folder of the program, which has no XDG_RUNTIME_DIR.
    QTemporaryDir m_tmp;
    QProcess m_app;

    void SetUp() override {
        for (const char* pszTool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(pszTool).isEmpty())
                GTEST_SKIP() << pszTool << " is not installed (scripts/setup installs it)";
        }
        // Xvfb picks a free display and tells its number on the descriptor given.
        m_xvfb.setProgram("sh");
        m_xvfb.setArguments({"-c", "exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp"});
        m_xvfb.start();
        ASSERT_TRUE(m_xvfb.waitForStarted(5000)) << "cannot start Xvfb";
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (!out.contains('\n') && timer.elapsed() < 15000) {
            m_xvfb.waitForReadyRead(500);
            out += m_xvfb.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains('\n'))
            << "Xvfb did not start: " << m_xvfb.readAllStandardError().constData();
        m_strDisplay = ":" + QString::fromLatin1(out.trimmed());
    }

    void TearDown() override {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished(5000);
        }
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            if (!m_xvfb.waitForFinished(5000))
                m_xvfb.kill();
        }
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_strDisplay);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", m_config.path());
        env.remove("WAYLAND_DISPLAY");
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", m_tmp.path());
        return env;
    }

    // xdotool's output, trimmed; empty when it fails.
    QString Xdotool(const QStringList& args) const {
        QProcess proc;
        proc.setProcessEnvironment(Environment());
        proc.start("xdotool", args);
        if (!proc.waitForFinished(10000) || proc.exitCode() != 0)
            return {};
        return QString::fromUtf8(proc.readAllStandardOutput()).trimmed();
    }

    // The program's windows that show, one id a line.
    QStringList VisibleWindows() const {
        return Xdotool({"search", "--onlyvisible", "--pid", QString::number(m_app.processId())})
            .split('\n', Qt::SkipEmptyParts);
    }

    // The program's visible window named strName, or empty. Not xdotool's --name: it matches
    // WM_NAME, which under LANG=C Qt sets as Latin-1 text holding UTF-8 bytes, so that no Japanese
    // name matches; getwindowname reads _NET_WM_NAME first, UTF-8 in every locale.
    QString WindowNamed(const QString& strName) const {
        for (const QString& strWindow : VisibleWindows()) {
            if (Xdotool({"getwindowname", strWindow}) == strName)
                return strWindow;
        }
        return {};
    }

    // Starts the program and gives its main window's id, empty when none shows. An unoptimised
    // sanitizer build on a busy machine can take well over ten seconds to show its first window.
    QString StartMainWindow() {
        m_app.setProcessEnvironment(Environment());
        m_app.start(ZARVOK_APP_BIN, {});
        if (!m_app.waitForStarted(10000))
            return {};
        QString strWindow;
        WaitFor(
            [&] {
                strWindow = Xdotool({"search", "--onlyvisible", "--name", "^Zarvok - "});
                return !strWindow.isEmpty();
            },
            40000);
        return strWindow.section('\n', 0, 0);
    }

    bool WaitFor(const std::function<bool()>& fnDone, int nMs = 10000) const {
        QElapsedTimer timer;
        timer.start();
        while (!fnDone()) {
            if (timer.elapsed() > nMs)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    // Presses keys in the main window, which has the focus without a window manager only when
    // given it.
    void Keys(const QString& strWindow, const QStringList& keys) const {
        Xdotool({"windowfocus", "--sync", strWindow});
        for (const QString& strKey : keys) {
            Xdotool({"key", strKey});
            QThread::msleep(300);
        }
    }
};

TEST_F(ProgramTest, StartsShowsItsMenusAndQuitsThroughExit) {
    const QString strWindow = StartMainWindow();
    ASSERT_FALSE(strWindow.isEmpty()) << "no main window";
    EXPECT_EQ(Xdotool({"getwindowname", strWindow}), "Zarvok - 名刺印刷ソフト Zarvok");
    const int nWindows = int(VisibleWindows().size());

    // Each menu with a mnemonic drops down under its letter; 入力 has none.
    for (const char* pszKey : {"alt+f", "alt+e", "alt+v", "alt+h"}) {
        Keys(strWindow, {pszKey});
        EXPECT_TRUE(WaitFor([&] { return int(VisibleWindows().size()) == nWindows + 1; }, 8000))
            << pszKey << " opened no menu";
        Keys(strWindow, {"Escape", "Escape"});
        EXPECT_TRUE(WaitFor([&] { return int(VisibleWindows().size()) == nWindows; }, 8000));
    }
    Keys(strWindow, {"alt+i"});
    EXPECT_EQ(int(VisibleWindows().size()), nWindows);

    // The kana key of a kana keyboard (ﾍ) opens ﾍﾙﾌﾟ; A, once the menu is down, chooses
    // バージョン情報.
    auto aboutShown = [&] { return !WindowNamed("Zarvok のバージョン情報").isEmpty(); };
    auto menuShown = [&] { return int(VisibleWindows().size()) == nWindows + 1; };
    // The test server has no kana keys: xdotool binds the kana to a spare keycode for each
    // press and release and unbinds it straight after. A busy program that reads the key map
    // after the unbinding sees a key with no symbol; the delay keeps the binding while the
    // program reads it.
    Xdotool({"windowfocus", "--sync", strWindow});
    Xdotool({"key", "--delay", "500", "alt+kana_HE"});
    ASSERT_TRUE(WaitFor(menuShown, 8000)) << "alt+ﾍ opened no menu";
    Xdotool({"key", "a"});
    WaitFor(aboutShown, 8000);
    ASSERT_TRUE(aboutShown()) << "no about box";
    Keys(WindowNamed("Zarvok のバージョン情報"), {"Return"});
    EXPECT_TRUE(WaitFor([&] { return !aboutShown(); }));

    // ﾌｧｲﾙ > 終了, chosen with its half-width kana ﾘ.
    Keys(strWindow, {"alt+f"});
    ASSERT_TRUE(WaitFor(menuShown, 8000)) << "alt+f opened no menu";
    Xdotool({"key", "--delay", "500", "kana_RI"});
    ASSERT_TRUE(m_app.waitForFinished(15000)) << "the program did not quit";
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0);
    // It asked nothing and wrote nothing.
    EXPECT_FALSE(QFile::exists(m_config.path() + "/zarvok.ini"));
    // Without a session's runtime folder it made a private one, and Qt had nothing to say.
    const QString strErrors = QString::fromLocal8Bit(m_app.readAllStandardError());
    EXPECT_FALSE(strErrors.contains("XDG_RUNTIME_DIR")) << qPrintable(strErrors);
    const QStringList runtime = QDir(m_tmp.path()).entryList({"runtime-*"}, QDir::Dirs);
    ASSERT_EQ(runtime.size(), 1) << qPrintable(runtime.join(' '));
    EXPECT_EQ(QFile::permissions(m_tmp.filePath(runtime[0])),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                  QFile::WriteUser | QFile::ExeUser);
}

// A change typed into the item dialog's 内容 field, taken back with Ctrl+Z on the main window and
// made again with Ctrl+Y, as the keys reach the program through the X server.
TEST_F(ProgramTest, CtrlZTakesBackATypedChangeAndCtrlYMakesItAgain) {
    const QString strProfile = m_config.path() + "/zarvok.ini";
    const QByteArray seed = "\xEF\xBB\xBF[Option]\r\nCurTitle=Default\r\n"
                            "[Default]\r\n氏名1=Yamada\r\n氏名1xpos=10\r\n氏名1ypos=20\r\n";
    auto read = [&] {
        QFile file(strProfile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        QFile file(strProfile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(seed);
    }
    const QString strWindow = StartMainWindow();
    ASSERT_FALSE(strWindow.isEmpty()) << "no main window";

    // 入力 from the sheet's right-button menu opens the item dialog on 氏名1's text.
    Xdotool({"windowfocus", "--sync", strWindow});
    Xdotool({"mousemove", "--window", strWindow, "300", "300"});
    Xdotool({"click", "3"});
    QThread::msleep(500);
    Keys(strWindow, {"Down", "Return"});
    QString strDialog;
    ASSERT_TRUE(WaitFor([&] {
        strDialog = WindowNamed("項目入力");
        return !strDialog.isEmpty();
    })) << "no item dialog";
    // A click into the 内容 field, right of the item list.
    Xdotool({"windowfocus", "--sync", strDialog});
    Xdotool({"mousemove", "--window", strDialog, "290", "171"});
    Xdotool({"click", "1"});
    QThread::msleep(300);
    Xdotool({"type", "--delay", "100", "xyz"});
    ASSERT_TRUE(WaitFor([&] { return read() != seed; })) << "the typing wrote nothing";
    QThread::msleep(500);
    const QByteArray typed = read();

    Keys(strWindow, {"ctrl+z"});
    EXPECT_TRUE(WaitFor([&] { return read() == seed; })) << read().constData();
    Keys(strWindow, {"ctrl+y"});
    EXPECT_TRUE(WaitFor([&] { return read() == typed; })) << read().constData();
    m_app.kill();
}

} // namespace
