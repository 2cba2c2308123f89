// 画像指定: the pictures dialog chooses files, keeps their ratio, shows mm, and writes the title's
// keys and the folder's copy on OK only when every box fits the card; bad files and boxes get a
// message, the dialog stays open and nothing is written.
#include "DialogDriver.h"
#include "TestBytes.h"

#include "TempProfile.h"
#include "dialogs/PictureDlg.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using D = CPictureDlg;

// Every picture has the same set of controls, told apart by the picture's number. The tests count
// pictures from 1, as the keys Picture1 and Picture2 and the messages (画像1) do.
int Id(int nPicture, int nControl) {
    return D::ControlId(nPicture, nControl);
}

// Each test runs the dialog on a real view and a temporary profile. The file hook stands in for
// choosing a file. It belongs to the dialog class, not to one dialog, and captures this fixture,
// so the destructor must clear it before the fixture is gone.
class PictureDialog : public ::testing::Test {
protected:
    PictureDialog() {
        m_view.SetUpdateAllViews([this] { ++m_nUpdates; });
        // The path is read when the hook is called, not here, so a test sets m_strNextFile before
        // it clicks IDC_CHOOSE and may change it between runs.
        D::SetFileHook([this] { return std::optional<QString>(m_strNextFile); });
    }
    ~PictureDialog() override { D::SetFileHook({}); }
    // A new dialog for each run, so whatever a second run shows has come from what the first one
    // stored, not from the old dialog's members.
    int Run(const std::function<void(CDialogDriver&)>& fn) {
        CPictureDlg dlg(&m_view);
        return RunModal(dlg, fn);
    }
    // Puts the file beside the temporary profile and gives its full path. The QFile closes as it
    // goes out of scope, so the bytes are on disk before the dialog reads them.
    QString Write(const QString& strName, const QByteArray& bytes) {
        const QString strPath = m_profile.Dir() + "/" + strName;
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return strPath;
    }
    QString Value(const QString& strKey) {
        return GetAppProfile().GetProfileString("Default", strKey, "<none>");
    }
    QString Folder() const { return QFileInfo(m_profile.Path()).path() + "/zarvok-pictures"; }
    QStringList Messages() const {
        QStringList texts;
        for (const CMessageBoxRecord& record : m_capture.m_records)
            texts << record.strText;
        return texts;
    }

    // Declared ahead of the view, so the profile is in place before the view is made and outlasts
    // it.
    CTempProfile m_profile;
    CMessageCapture m_capture;
    CZarvokView m_view;
    int m_nUpdates = 0;
    QString m_strNextFile;
};

} // namespace

TEST_F(PictureDialog, AChosenFileIsCopiedAndItsKeysWrittenOnOk) {
    const QByteArray png = RedPng(200, 100);
    m_strNextFile = Write("logo.png", png);
    const int nResult = Run([&](CDialogDriver& d) {
        EXPECT_EQ(d.Text(Id(1, D::IDC_NAME)), "(なし)");
        EXPECT_TRUE(d.Checked(Id(1, D::IDC_KEEP_RATIO)));
        d.Click(Id(1, D::IDC_CHOOSE));
        EXPECT_EQ(d.Text(Id(1, D::IDC_NAME)), "logo.png");
        // The card is 358 wide: 358 / 3 = 119.3, so 119. The picture is 200×100, so the height is
        // 119 / 2 = 59.5, rounded to 60.
        EXPECT_EQ(d.Text(Id(1, D::IDC_WIDTH)), "119") << "a third of the card";
        EXPECT_EQ(d.Text(Id(1, D::IDC_HEIGHT)), "60") << "at the picture's own ratio";
        d.Type(Id(1, D::IDC_X), "20");
        d.Type(Id(1, D::IDC_Y), "30");
        d.Type(Id(1, D::IDC_WIDTH), "100");
        EXPECT_EQ(d.Text(Id(1, D::IDC_HEIGHT)), "50");
        // Boxes are in hundredths of an inch: 100 is 25.4 mm and 50 is 12.7 mm.
        EXPECT_EQ(d.Text(Id(1, D::IDC_WIDTH_MM)), "25.4 mm");
        EXPECT_EQ(d.Text(Id(1, D::IDC_HEIGHT_MM)), "12.7 mm");
        d.Click(Id(1, D::IDC_OVER));
        EXPECT_FALSE(QFileInfo::exists(Folder())) << "nothing written before OK";
        d.Click(IDOK);
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(nResult, IDOK);
    // The copy is named from its bytes and extension alone; "logo.png" has no part in it.
    const QString strName = CPictureFolder::NameFor(png, "png");
    EXPECT_EQ(Value("Picture1"), strName);
    EXPECT_EQ(Value("Picture1xpos"), "20");
    EXPECT_EQ(Value("Picture1ypos"), "30");
    EXPECT_EQ(Value("Picture1Width"), "100");
    EXPECT_EQ(Value("Picture1Height"), "50");
    EXPECT_EQ(Value("Picture1Over"), "1");
    EXPECT_EQ(Value("Picture2"), "<none>") << "an unused picture writes no key";
    // The mode is read through stat, so st may be looked at only if the call succeeded; hence the
    // ASSERT. 0600 means that the owner alone may read and write the copy.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(Folder() + "/" + strName).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_GE(m_nUpdates, 1);
    EXPECT_TRUE(Messages().isEmpty());

    // The original may go: the design keeps its copy, and the dialog shows it again.
    ASSERT_TRUE(QFile::remove(m_strNextFile));
    Run([&](CDialogDriver& d) {
        // The chosen file's own name is not kept, so the dialog now shows the name of the copy.
        EXPECT_EQ(d.Text(Id(1, D::IDC_NAME)), strName);
        EXPECT_EQ(d.Text(Id(1, D::IDC_WIDTH)), "100");
        EXPECT_TRUE(d.Checked(Id(1, D::IDC_OVER)));
        // The ratio comes from the copy.
        d.Type(Id(1, D::IDC_HEIGHT), "30");
        // The lock works both ways: at 2:1, a height of 30 sets the width to 60.
        EXPECT_EQ(d.Text(Id(1, D::IDC_WIDTH)), "60");
        // Unlocked, the sides go their own ways.
        d.Click(Id(1, D::IDC_KEEP_RATIO));
        d.Type(Id(1, D::IDC_WIDTH), "90");
        EXPECT_EQ(d.Text(Id(1, D::IDC_HEIGHT)), "30");
        d.Click(Id(1, D::IDC_CLEAR));
        EXPECT_EQ(d.Text(Id(1, D::IDC_NAME)), "(なし)");
        d.Click(IDOK);
    });
    EXPECT_EQ(Value("Picture1"), "") << "cleared";
}

TEST_F(PictureDialog, BadFilesAndBoxesAreToldAndNothingIsWritten) {
    const QByteArray png = RedPng(40, 40);
    const QByteArray before = m_profile.ReadBytes();
    // The files are written while the table is built. The cut PNG loses its last 16 bytes, which
    // is the 12-byte end chunk and 4 bytes before it. The big file is one byte over the limit. A
    // null message means that one message must appear, whatever its text.
    const struct {
        const char* pszWhat;
        QString strFile;
        const char* pszMessage;
    } files[] = {
        {"text", Write("notes.png", "hello"),
         "notes.png は PNG、JPEG、SVG の画像ではないか、壊れています。"},
        {"cut short", Write("cut.png", png.left(png.size() - 16)),
         "cut.png は途中で切れています。"},
        {"outside",
         Write("out.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><image "
                          "xlink:href=\"/etc/passwd\" width=\"1\" height=\"1\"/></svg>"),
         "out.svg はほかのファイルやスクリプトを参照しているため使えません。"},
        {"too big", Write("big.png", QByteArray(kMaxPictureBytes + 1, 'x')),
         "big.png: ファイルが大きすぎます(16,777,216 バイトまで)"},
        {"a folder", m_profile.Dir(), nullptr},
    };
    for (const auto& file : files) {
        m_capture.m_records.clear();
        m_strNextFile = file.strFile;
        Run([&](CDialogDriver& d) {
            d.Click(Id(2, D::IDC_CHOOSE));
            EXPECT_TRUE(d.IsOpen()) << file.pszWhat;
            EXPECT_EQ(d.Text(Id(2, D::IDC_NAME)), "(なし)") << file.pszWhat;
            // With no picture taken, OK raises no message of its own; the count below would be 2
            // if it did.
            d.Click(IDOK);
        });
        ASSERT_EQ(Messages().size(), 1) << file.pszWhat;
        if (file.pszMessage) {
            EXPECT_EQ(Messages()[0], file.pszMessage) << file.pszWhat;
        }
    }
    EXPECT_EQ(m_profile.ReadBytes(), before);

    // Boxes that leave the card, or have no size: told, and the dialog stays open.
    m_strNextFile = Write("logo.png", png);
    // The far edges count as well as the corner: 300 + 100 = 400 is past 358, and 200 + 20 = 220
    // is past 216. A width that is no number gets the same message as a width of 0.
    const struct {
        const char* pszX;
        const char* pszY;
        const char* pszWidth;
        const char* pszHeight;
        const char* pszMessage;
    } boxes[] = {
        {"300", "0", "100", "50",
         "画像1が名刺からはみ出します。位置と大きさを名刺の中(幅 358、高さ 216)に収めてください。"},
        {"0", "200", "20", "20",
         "画像1が名刺からはみ出します。位置と大きさを名刺の中(幅 358、高さ 216)に収めてください。"},
        {"-1", "0", "20", "20",
         "画像1が名刺からはみ出します。位置と大きさを名刺の中(幅 358、高さ 216)に収めてください。"},
        {"0", "0", "0", "20", "画像1の幅と高さは1以上にしてください。"},
        {"0", "0", "abc", "20", "画像1の幅と高さは1以上にしてください。"},
    };
    for (const auto& box : boxes) {
        m_capture.m_records.clear();
        Run([&](CDialogDriver& d) {
            d.Click(Id(1, D::IDC_CHOOSE));
            // Unlocked before the sides are typed. The picture is square, so with the lock on,
            // typing the height 20 would turn the width under test into 20 as well.
            d.Click(Id(1, D::IDC_KEEP_RATIO));
            d.Type(Id(1, D::IDC_X), box.pszX);
            d.Type(Id(1, D::IDC_Y), box.pszY);
            d.Type(Id(1, D::IDC_WIDTH), box.pszWidth);
            d.Type(Id(1, D::IDC_HEIGHT), box.pszHeight);
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen()) << box.pszX << " " << box.pszWidth;
        });
        EXPECT_EQ(Messages(), QStringList{box.pszMessage});
    }
    // Covers both tables: neither the refused files nor the refused boxes changed a byte of the
    // profile.
    EXPECT_EQ(m_profile.ReadBytes(), before);
    EXPECT_FALSE(QFileInfo::exists(Folder()));
}
