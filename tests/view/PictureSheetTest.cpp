// A card's pictures on the trace: one record each with its box, its card as the clip and its
// file's hash; under or over the texts; on both titles' columns, a single card and crop-mark
// sheets; a picture gone from the folder draws nothing and is reported once.
#include "TempProfile.h"
#include "TraceHelpers.h"
#include "platform/MessageBox.h"
#include "settings/MergeList.h"
#include "settings/PictureFolder.h"
#include "view/ZarvokView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>

namespace {

// A solid 30 x 15 PNG. Two colours give two different byte strings and so two different hashes,
// which is how the tests tell one picture's records from another's.
QByteArray LogoPng(QColor color = Qt::red) {
    QImage image(30, 15, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The SHA-256 as lower-case hex, the form in which a picture record carries its "hash".
QString Hash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Reads a box or clip of a record. A value that is no array gives an empty vector, so a record
// without the key fails a comparison with four numbers.
std::vector<int> Ints(const QJsonValue& value) {
    std::vector<int> out;
    for (const QJsonValue& v : value.toArray())
        out.push_back(v.toInt());
    return out;
}

// The profile is constructed before the sheet and destroyed after it. A picture is set up in two
// places, its file in the picture folder beside the profile and its name and box in a title's
// keys, so a test can spoil one and leave the other as it was.
class PictureSheetTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CProfileSheet m_sheet;
    // Copies bytes into the profile's folder and names them in a title's key Picture<n>.
    QString AddPicture(const QByteArray& bytes, int n, int x, int y, int cx, int cy,
                       const QString& strTitle = "Default") {
        QString strName;
        // Add fills in the name under which the folder keeps the copy. The check is an EXPECT
        // because ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(CPictureFolder(QFile::encodeName(m_profile.Path())).Add(bytes, "png", &strName),
                  CPictureFolder::EResult::Ok);
        // For n = 1 the keys are Picture1, Picture1xpos, Picture1ypos, Picture1Width and
        // Picture1Height.
        const QString strKey = QStringLiteral("Picture%1").arg(n);
        m_profile.Set(strTitle, strKey, strName);
        m_profile.Set(strTitle, strKey + "xpos", QString::number(x));
        m_profile.Set(strTitle, strKey + "ypos", QString::number(y));
        m_profile.Set(strTitle, strKey + "Width", QString::number(cx));
        m_profile.Set(strTitle, strKey + "Height", QString::number(cy));
        return strName;
    }
};

} // namespace

TEST_F(PictureSheetTest, OneRecordPerCardWithItsBoxClipAndHash) {
    const QByteArray png = LogoPng();
    AddPicture(png, 1, 20, 30, 100, 50);
    const auto pictures = OfKind(TraceDraw(m_sheet), "picture");
    ASSERT_EQ(pictures.size(), 8u);
    // Cards run along a row before the next row begins. Columns are 368 apart (358 wide and a gap
    // of 10), rows 226 apart (216 high and a gap of 10), and y falls going down the sheet.
    const std::vector<CPoint> corners = {{15, -5},   {383, -5},   {15, -231}, {383, -231},
                                         {15, -457}, {383, -457}, {15, -683}, {383, -683}};
    for (size_t i = 0; i < corners.size(); ++i) {
        const CPoint pt = corners[i];
        // The position is counted from the card's top left corner, with ypos downwards and so
        // subtracted. On the first card, 20, 30, 100, 50 gives 35, -35, 135, -85.
        EXPECT_EQ(Ints(pictures[i]["box"]),
                  (std::vector<int>{pt.x + 20, pt.y - 30, pt.x + 120, pt.y - 80}));
        // The clip is the whole card and not the picture's box: 15, -5, 373, -221 for the first
        // one.
        EXPECT_EQ(Ints(pictures[i]["clip"]),
                  (std::vector<int>{pt.x, pt.y, pt.x + 358, pt.y - 216}));
        EXPECT_EQ(pictures[i]["hash"].toString(), Hash(png));
    }
    EXPECT_TRUE(m_sheet.GetPictureProblems().isEmpty());
}

TEST_F(PictureSheetTest, UnderTheTextsUnlessOver) {
    // One column and one row leave a single card, so the exact list of operations below stays
    // short; any further record would fail it.
    m_profile.Set("Option", "Column", "1");
    m_profile.Set("Option", "Line", "1");
    m_profile.Set("Default", "NoCutLine", "1");
    m_profile.Set("Default", "氏名1", "山田");
    m_profile.Set("Default", "Line1ex", "100");
    AddPicture(LogoPng(Qt::red), 1, 0, 0, 50, 50);
    AddPicture(LogoPng(Qt::blue), 2, 60, 0, 50, 50);
    // Only picture 2 gets the key, so picture 1 has to come first and picture 2 after both the
    // text and the line.
    m_profile.Set("Default", "Picture2Over", "1");
    QStringList ops;
    for (const QJsonObject& r : TraceDraw(m_sheet))
        ops << r["op"].toString();
    EXPECT_EQ(ops, (QStringList{"picture", "text", "line", "picture"}));
}

TEST_F(PictureSheetTest, EachColumnsTitleDrawsItsOwnPictures) {
    m_profile.Set("Option", "CurTitle2", "B");
    m_profile.Set("Option", "Line", "1");
    const QByteArray a = LogoPng(Qt::red);
    const QByteArray b = LogoPng(Qt::green);
    AddPicture(a, 1, 0, 0, 10, 10);
    // Title B has a Picture3 but no Picture1 or Picture2: a gap in the numbers must not end the
    // search for pictures.
    AddPicture(b, 3, 5, 5, 10, 10, "B");
    const auto pictures = OfKind(TraceDraw(m_sheet), "picture");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]["hash"].toString(), Hash(a));
    EXPECT_EQ(Ints(pictures[0]["box"])[0], 15);
    EXPECT_EQ(pictures[1]["hash"].toString(), Hash(b));
    // The second column's card starts at x = 383, and title B's own xpos of 5 is added to it.
    EXPECT_EQ(Ints(pictures[1]["box"])[0], 383 + 5);
}

TEST_F(PictureSheetTest, SingleCardAndCropMarkSheetsDrawThemToo) {
    AddPicture(LogoPng(), 1, 0, 0, 10, 10);
    m_sheet.SetSingleCard(true);
    EXPECT_EQ(OfKind(TraceDraw(m_sheet), "picture").size(), 1u);
    // The sheet keeps its mode from one draw to the next, so single card has to be switched off
    // before eight pictures can be expected again.
    m_sheet.SetSingleCard(false);
    m_profile.Set("Default", "CropMarks", "1");
    EXPECT_EQ(OfKind(TraceDraw(m_sheet), "picture").size(), 8u);
    EXPECT_EQ(OfKind(TracePrint(m_sheet), "picture").size(), 8u) << "and when printed";
}

TEST_F(PictureSheetTest, AGoneOrBadPictureDrawsNothingAndIsReportedOnce) {
    // One row still has two cards, so each bad picture is met more than once in a draw, yet must
    // appear once among the problems.
    m_profile.Set("Option", "Line", "1");
    const QString strGone = AddPicture(LogoPng(Qt::red), 1, 0, 0, 10, 10);
    const QString strChanged = AddPicture(LogoPng(Qt::blue), 2, 0, 0, 10, 10);
    // Written straight into the profile, since AddPicture could only name a file it had copied
    // into the folder. This one is a path leading out of it.
    m_profile.Set("Default", "Picture3", "/etc/hostname");
    m_profile.Set("Default", "Picture3Width", "10");
    m_profile.Set("Default", "Picture3Height", "10");
    const QString strFolder = QFileInfo(m_profile.Path()).path() + "/zarvok-pictures/";
    ASSERT_TRUE(QFile::remove(strFolder + strGone));
    {
        // One more byte at the end leaves the image data itself as it was, so the change must be
        // noticed from the file's bytes as a whole. The block closes the file, and so writes the
        // byte out, before the sheet is drawn.
        QFile file(strFolder + strChanged);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");
    }
    EXPECT_TRUE(OfKind(TraceDraw(m_sheet), "picture").empty());
    const QMap<QString, QString> problems = m_sheet.GetPictureProblems();
    QStringList expected{"/etc/hostname", strChanged, strGone};
    // QMap returns its keys in ascending order, while the order of the two stored names is not
    // known here, so the expected list is sorted too.
    expected.sort();
    EXPECT_EQ(problems.keys(), expected);
    EXPECT_EQ(problems[strGone], "画像のフォルダにありません");
    EXPECT_EQ(problems[strChanged], "コピーしたあとで書き換えられたか、壊れています");
    EXPECT_EQ(problems["/etc/hostname"], "ふつうのファイルではないため読みません");
}

TEST_F(PictureSheetTest, ABoxWithoutSizeDrawsNothing) {
    // One side without a positive length is enough to leave a picture out: here the width is 0,
    // below the height is -4.
    AddPicture(LogoPng(), 1, 0, 0, 0, 10);
    AddPicture(LogoPng(Qt::blue), 2, 0, 0, 10, -4);
    EXPECT_TRUE(OfKind(TraceDraw(m_sheet), "picture").empty());
}

TEST_F(PictureSheetTest, TheWindowSaysOnceWhichPictureItDrawsWithout) {
    const QString strGone = AddPicture(LogoPng(), 1, 0, 0, 10, 10);
    ASSERT_TRUE(QFile::remove(QFileInfo(m_profile.Path()).path() + "/zarvok-pictures/" + strGone));
    std::vector<CMessageBoxRecord> boxes;
    // The hook holds a reference to the local boxes, so it must be taken off before that vector
    // goes out of scope. This is done ahead of the ASSERT, which may leave the test early.
    CMessageBox::SetHook([&](const CMessageBoxRecord& record) { boxes.push_back(record); });
    CZarvokView view;
    view.resize(320, 240);
    view.show();
    view.OnInitialUpdate();
    // Several paints with the event queue run after each: a message raised by every paint, or one
    // posted for later, would show up as more than one box.
    for (int i = 0; i < 3; ++i) {
        view.viewport()->repaint();
        QApplication::processEvents();
    }
    CMessageBox::SetHook({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].strText, "次の画像は描けないため、画像なしで表示します。\n" + strGone +
                                    ": 画像のフォルダにありません");
}

TEST_F(PictureSheetTest, EveryPersonsCardOfAListJobHasThePicture) {
    AddPicture(LogoPng(), 1, 0, 0, 10, 10);
    const QString strList = m_profile.Dir() + "/people.csv";
    {
        QFile file(strList);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 3 + 7 cards make 10. With eight to a sheet that is one full page and a second with two
        // cards and six blanks.
        file.write("氏名1,枚数\n山田 太郎,3\n鈴木 花子,7\n");
    }
    CMergeList list;
    ASSERT_TRUE(list.Load(strList));
    m_sheet.SetMerge(&list);
    const auto records = TracePrint(m_sheet);
    // The list is local while the sheet belongs to the fixture and outlives it, so the sheet must
    // let go of the pointer before the test ends.
    m_sheet.SetMerge(nullptr);
    EXPECT_EQ(OfKind(records, "page").size(), 2u);
    EXPECT_EQ(OfKind(records, "picture").size(), 10u) << "one per person's card, none on blanks";
    EXPECT_EQ(OfKind(records, "text").size(), 10u);
}
