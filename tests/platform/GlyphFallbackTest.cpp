// Characters that the IPA faces lack (𠮷, emoji) print from the fallback faces on every device.
#include "Render.h"
#include "gdi/FontMapper.h"
#include "gdi/GlyphCoverage.h"
#include "gdi/PageDevice.h"
#include "gdi/printer/PrinterDevice.h"
#include "platform/GlyphNotice.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// The expected fallback faces: the serif one goes with Mincho, the sans one with Gothic and with
// the other face tried here.
const QString kSans = QStringLiteral("Noto Sans CJK JP");
const QString kSerif = QStringLiteral("Noto Serif CJK JP");
const QString kEmoji = QStringLiteral("Noto Color Emoji");
// One character that needs the fallback followed by one the IPA faces have, so a single string
// crosses from face to face. The first takes two UTF-16 units, which makes the string three units
// long.
const QString kYoshida = QString::fromUtf8("𠮷田");
const QString kGrin = QString::fromUtf8("😀");
// Private use, plane 16: no font has it.
const QString kNoGlyph = QString::fromUcs4(U"\U0010FFFD");

// The scene every output draws: 0.4 inch characters, the first at half an inch from the corner.
constexpr int kDpi = 200;
// 0.4 inch at 200 dpi. This and the next constants are kDpi times a length in inches, so they have
// to change together with it.
constexpr int kEmPixels = 80;
constexpr int kLeft = 100;
constexpr int kTop = 40;
// The page of 3 by 0.8 inches at 200 dpi; it has to agree with kPage below, or the outputs and the
// reference differ in size.
const QSize kPagePixels(600, 160);
const QPageSize kPage(QSizeF(3, 0.8), QPageSize::Inch, QString(), QPageSize::ExactMatch);

LOGFONT MinchoFont() {
    // In MM_LOENGLISH a unit is a hundredth of an inch, so 40 units are the 0.4 inch em. The minus
    // sign asks for the height of the character, not of its cell.
    return MakeLogFont(-40, QString::fromUtf8("ＭＳ 明朝"));
}

// Needs a device context in MM_LOENGLISH.
void DrawScene(CDC& dc, const QString& str) {
    const LOGFONT lf = MinchoFont();
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    // Two pixels make one unit at 200 dpi, hence the halves: 50 units are 100 pixels from the
    // left. The mapping mode counts y upwards, so -20 lies 40 pixels below the top.
    dc.TextOut(kLeft / 2, -kTop / 2, str);
}

// What a face itself draws at the scene's place, with the mapped face's baseline.
QImage DrawnDirectly(const QString& strFamily, const QString& str) {
    // The reference picture: plain QPainter with a named face, without CDC and without the
    // splitting into runs that is under test.
    QImage image(kPagePixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font;
    font.setFamilies({strFamily});
    // Without this Qt could quietly take a missing glyph from another face, and the reference
    // would no longer show strFamily.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setPixelSize(FontMapper::kReferencePixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Moved before scaling, so the offset stays in page pixels.
    painter.translate(kLeft, kTop);
    painter.scale(double(kEmPixels) / FontMapper::kReferencePixelSize,
                  double(kEmPixels) / FontMapper::kReferencePixelSize);
    painter.setFont(font);
    // drawText() takes the baseline while the scene gives the top of the text. The ascent is
    // therefore added, and it is that of the mapped Mincho face even when another face draws. It
    // is in reference pixels, which the scaling above converts.
    painter.drawText(QPointF(0, QFontMetricsF(FontMapper::ReferenceFont(MinchoFont())).ascent()),
                     str);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

QImage DrawnByDc(const QString& str) {
    // The same size and place as in DrawnDirectly, so the two pictures can be compared pixel by
    // pixel.
    return RenderImage(kDpi, kPagePixels, [&](CDC& dc) { DrawScene(dc, str); });
}

bool IsColourful(QRgb rgb) {
    // Greys have equal channels and a spread of 0, so smoothed black text does not count as
    // colour; (255, 200, 0) has a spread of 255 and does.
    const int nMax = std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    const int nMin = std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    return nMax - nMin > 80;
}

bool Differs(QRgb a, QRgb b) {
    // The tolerance of 64 keeps slight differences in smoothing from counting.
    return !IsNear(a, b, 64);
}

// Pixels of rc that differ between the images, as a share of the ink in either.
double Difference(const QImage& a, const QImage& b, const QRect& rc) {
    // Both images have to cover rc, since pixel() gives no usable value outside an image.
    int nDiffer = 0;
    int nInk = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        for (int x = rc.left(); x <= rc.right(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            nDiffer += Differs(pa, pb) ? 1 : 0;
            // A pixel counts as ink if it differs from white in at least one of the images, so
            // with 1000 such pixels and 15 that differ the result is 0.015.
            nInk += (Differs(pa, qRgb(255, 255, 255)) || Differs(pb, qRgb(255, 255, 255))) ? 1 : 0;
        }
    }
    // Two blank areas count as equal, so a low result alone does not prove that anything was
    // drawn.
    return nInk == 0 ? 0 : double(nDiffer) / nInk;
}

// Ink pixels of rc in either image with no ink near them in the other, as a share of all ink:
// the shapes, whatever two renderers make of their edges.
double InkMismatch(const QImage& a, const QImage& b, const QRect& rc) {
    // Looks at the pixel and its eight neighbours; valid() keeps the search inside the image at
    // its edges.
    auto inkNear = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (image.valid(x + dx, y + dy) && IsInk(image.pixel(x + dx, y + dy)))
                    return true;
            }
        }
        return false;
    };
    int nAlone = 0;
    int nInk = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        for (int x = rc.left(); x <= rc.right(); ++x) {
            const bool bA = IsInk(a.pixel(x, y));
            const bool bB = IsInk(b.pixel(x, y));
            // Ink is counted in both images. With 1000 ink pixels in each, of which 20 stand alone
            // in one and 10 in the other, the result is 30 / 2000 = 0.015.
            nInk += (bA ? 1 : 0) + (bB ? 1 : 0);
            // Because of the neighbourhood a shape shifted by one pixel costs nothing, where
            // Difference would count its edges.
            nAlone += (bA && !inkNear(b, x, y) ? 1 : 0) + (bB && !inkNear(a, x, y) ? 1 : 0);
        }
    }
    return nInk == 0 ? 0 : double(nAlone) / nInk;
}

// The cell of the nth full-width character of the scene.
QRect Cell(int n) {
    // Assumes that each character before it advances by one em. Cell(0) covers x 100 to 179 and y
    // 32 to 127; the 8 pixels above and below leave room for strokes beyond the em.
    return QRect(kLeft + n * kEmPixels, kTop - 8, kEmPixels, kEmPixels + 16);
}

QImage Part(const QImage& image, const QRect& rc) {
    return image.copy(rc);
}

int Count(const QImage& image, const QRect& rc, bool (*fnMatch)(QRgb)) {
    return CountMatching(Part(image, rc), fnMatch);
}

// Glyphs of the run that its font has no glyph for.
int MissingGlyphs(const FontMapper::CTextRun& run) {
    // Lays the run out with its own font, as glyphRuns() has nothing to return before a line has
    // been created.
    QTextLayout layout(run.strText, run.font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int nMissing = 0;
    for (const QGlyphRun& glyphs : layout.glyphRuns()) {
        // Glyph 0 is the missing-glyph box in OpenType fonts.
        for (const quint32 nGlyph : glyphs.glyphIndexes())
            nMissing += nGlyph == 0 ? 1 : 0;
    }
    return nMissing;
}

QString RunProgram(const QString& strProgram, const QStringList& args) {
    QProcess process;
    process.start(strProgram, args);
    // Failures are recorded but do not stop the function, since a fatal assertion cannot return a
    // value; the caller then gets what output there is.
    EXPECT_TRUE(process.waitForFinished(60000)) << strProgram.toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << strProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every character an encoding decodes to, in code order, without the user-defined area that
// only the writer's own font had (CP932's gaiji, U+E000 to U+F8FF).
QStringList DecodableCharacters(const char* pszEncoding) {
    // Tries the possible one-byte and two-byte codes and keeps those that iconv accepts, so no
    // table of characters is needed here.
    QStringList characters;
    iconv_t cd = iconv_open("UTF-8", pszEncoding);
    EXPECT_NE(cd, iconv_t(-1)) << pszEncoding;
    // An encoding iconv does not know gives an empty list, which the caller's lower bound on the
    // size then rejects.
    if (cd == iconv_t(-1))
        return characters;
    auto decode = [&](const QByteArray& bytes) {
        char out[32];
        // iconv() takes a pointer to non-const input but does not write through it.
        char* pIn = const_cast<char*>(bytes.data());
        size_t nIn = size_t(bytes.size());
        char* pOut = out;
        size_t nOut = sizeof(out);
        // Resets the decoder, so that a rejected code leaves no state behind for the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // The second call, without input, flushes a character that the decoder may hold back in
        // case the next code combines with it; without it such characters would be lost. Invalid
        // and incomplete codes return -1 and are dropped.
        if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == size_t(-1) ||
            iconv(cd, nullptr, nullptr, &pOut, &nOut) == size_t(-1))
            return;
        const QString str = QString::fromUtf8(out, pOut - out);
        // The first code point decides, though a code can decode to two, as か゚ does. An empty
        // result gives 0 and is dropped as a control character.
        const char32_t c = str.toUcs4().value(0);
        if (c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !(c >= 0xE000 && c <= 0xF8FF))
            characters.append(str);
    };
    // Covers ASCII and the half-width katakana. Lead bytes in this range are incomplete on their
    // own, so decode rejects them.
    for (int nByte = 0x20; nByte <= 0xDF; ++nByte)
        decode(QByteArray(1, char(nByte)));
    for (int nLead = 0x81; nLead <= 0xFC; ++nLead) {
        // These are complete one-byte codes, already tried above, and not lead bytes.
        if (nLead >= 0xA0 && nLead <= 0xDF)
            continue;
        // The range is wider than the valid trail bytes; iconv sorts out the rest.
        for (int nTrail = 0x40; nTrail <= 0xFC; ++nTrail)
            decode(QByteArray(1, char(nLead)) + char(nTrail));
    }
    iconv_close(cd);
    return characters;
}

// Fails, and does not skip, without the fonts that scripts/setup installs.
TEST(GlyphFallback, TheSetupFontsAreInstalled) {
    // The texts after << name the package to install when a check fails.
    EXPECT_TRUE(GlyphCoverage::FaceDraws(kSans, kYoshida)) << "fonts-noto-cjk";
    EXPECT_TRUE(GlyphCoverage::FaceDraws(kSerif, kYoshida)) << "fonts-noto-cjk";
    EXPECT_TRUE(GlyphCoverage::FaceDraws(kEmoji, kGrin)) << "fonts-noto-color-emoji";
    EXPECT_TRUE(GlyphCoverage::IsColorFace(kEmoji));
    EXPECT_FALSE(GlyphCoverage::IsColorFace("IPAMincho"));
    // 𠮷 is neither in the IPA faces nor in JIS X 0213: it needs the fallback.
    EXPECT_FALSE(GlyphCoverage::FaceDraws("IPAMincho", QString::fromUtf8("𠮷")));
    // A family that is not installed has to be reported as unable to draw, even though font
    // matching would offer a substitute for it.
    EXPECT_FALSE(GlyphCoverage::FaceDraws("No Such Family", u"A"));
}

TEST(GlyphFallback, EachClusterGoesToTheFirstFaceThatHasAllOfIt) {
    const QString kMincho = QString::fromUtf8("ＭＳ 明朝");
    const QString kGothic = QString::fromUtf8("ＭＳ ゴシック");
    // Each case lists the expected runs in order. Neighbouring clusters that go to the same face
    // share a run, so the four emoji sequences below make one and not four.
    const struct {
        QString strFace;
        const char* pszText;
        QList<QPair<const char*, QString>> runs;
    } cases[] = {
        {kMincho, "山田 太郎", {{"山田 太郎", "IPAMincho"}}},
        {kMincho, "𠮷田", {{"𠮷", kSerif}, {"田", "IPAMincho"}}},
        {kGothic, "𠮷田", {{"𠮷", kSans}, {"田", "IPAGothic"}}},
        {kMincho, "髙﨑①㈱", {{"髙﨑①㈱", "IPAMincho"}}},
        {kMincho, "∑", {{"∑", kSerif}}},
        // Text presentation stays in the mapped face, emoji presentation asks for colour.
        {kMincho, "♥", {{"♥", "IPAMincho"}}},
        {kMincho, "♥️", {{"♥️", kEmoji}}},
        {kMincho, "A😀B", {{"A", "IPAMincho"}, {"😀", kEmoji}, {"B", "IPAMincho"}}},
        // Sequences stay whole: keycap, skin tone, family, flag.
        {kMincho,
         "1️⃣👍🏽👨‍👩‍👧🇯🇵",
         {{"1️⃣👍🏽👨‍👩‍👧🇯🇵", kEmoji}}},
        {kMincho, "か゚", {{"か゚", "IPAMincho"}}},
        // What no face has is left to the mapped face, which draws its missing-glyph box.
        {kMincho, "A\U0010FFFD", {{"A\U0010FFFD", "IPAMincho"}}},
        {"DejaVu Sans", "A𠮷", {{"A", "DejaVu Sans"}, {"𠮷", kSans}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        const LOGFONT lf = MakeLogFont(-13, c.strFace);
        const QList<FontMapper::CTextRun> runs =
            FontMapper::TextRuns(lf, QString::fromUtf8(c.pszText));
        // Fatal because the loop reads both lists with the same index.
        ASSERT_EQ(runs.size(), c.runs.size());
        double dAdvance = 0;
        for (int i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].strText, QString::fromUtf8(c.runs[i].first));
            EXPECT_EQ(runs[i].font.families().first(), c.runs[i].second);
            // The emoji face is the one that has to be flagged as colour.
            EXPECT_EQ(runs[i].bColor, c.runs[i].second == kEmoji);
            EXPECT_DOUBLE_EQ(runs[i].dAdvance,
                             QFontMetricsF(runs[i].font).horizontalAdvance(runs[i].strText));
            // A run that holds the character no font has shows exactly one missing glyph; the
            // other runs show none.
            EXPECT_EQ(MissingGlyphs(runs[i]), runs[i].strText.contains(kNoGlyph) ? 1 : 0);
            dAdvance += runs[i].dAdvance;
        }
        // Measuring adds up what drawing advances.
        EXPECT_NEAR(FontMapper::MeasureText(lf, QString::fromUtf8(c.pszText)).width(),
                    dAdvance * FontMapper::ReferenceScale(lf), 1e-9);
    }
}

// Widgets draw a mapped face with Qt's own per-glyph fallback, which tries the same faces first
// (fontconfig alone would take DejaVu's black-and-white emoji and ∑).
TEST(GlyphFallback, QtsOwnFallbackTriesTheSameFacesFirst) {
    // One character the mapped face has, two it lacks and an emoji; the families below stand in
    // the same order.
    const QStringList characters = {QString::fromUtf8("田"), QString::fromUtf8("𠮷"),
                                    QString::fromUtf8("∑"), kGrin};
    const struct {
        const char* pszFamily;
        QStringList families;
    } cases[] = {
        {"IPAGothic", {"IPAGothic", kSans, kSans, kEmoji}},
        {"IPAPMincho", {"IPAPMincho", kSerif, kSerif, kEmoji}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszFamily);
        QFont font(c.pszFamily);
        font.setPixelSize(40);
        QStringList families;
        for (const QString& strChar : characters) {
            QTextLayout layout(strChar, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> glyphs = layout.glyphRuns();
            // rawFont() tells which face really drew the glyphs, not which was asked for. A
            // character split over several runs, or over none, gives an empty name and fails the
            // comparison.
            families << (glyphs.size() == 1 ? glyphs[0].rawFont().familyName() : QString());
        }
        EXPECT_EQ(families, c.families);
    }
}

TEST(GlyphFallback, EveryCp932AndJisX0213CharacterHasAGlyph) {
    for (const char* pszEncoding : {"CP932", "SHIFT_JISX0213"}) {
        const QStringList characters = DecodableCharacters(pszEncoding);
        // Guards against a decoder that fails on most codes, since a short list would pass the
        // checks below too easily.
        ASSERT_GT(characters.size(), 7000) << pszEncoding;
        for (const char* pszFace :
             {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック", "ＭＳ Ｐゴシック"}) {
            SCOPED_TRACE(std::string(pszEncoding) + " " + pszFace);
            const LOGFONT lf = MakeLogFont(-13, QString::fromUtf8(pszFace));
            // All characters are first laid out as one text, which is quick. The slow pass one by
            // one runs only after a miss, to name the characters in the failure.
            int nMissing = 0;
            for (const FontMapper::CTextRun& run : FontMapper::TextRuns(lf, characters.join("")))
                nMissing += MissingGlyphs(run);
            if (nMissing == 0)
                continue;
            QStringList missing;
            for (const QString& str : characters) {
                for (const FontMapper::CTextRun& run : FontMapper::TextRuns(lf, str)) {
                    if (MissingGlyphs(run) > 0)
                        missing << str + " " + GlyphCoverage::CodePointNames(str);
                }
            }
            ADD_FAILURE() << nMissing << " without a glyph: " << missing.join(", ").toStdString();
        }
    }
}

TEST(GlyphFallback, PngShowsTheFallbackFacesGlyphsNotTheMissingBox) {
    // The picture that must not appear: what the mapped face draws when no font has the character.
    const QImage box = DrawnByDc(kNoGlyph);
    // If the box were blank, differing from it would prove nothing about the glyphs below.
    ASSERT_GT(Count(box, Cell(0), IsInk), 100) << "the missing-glyph box has ink";

    const QImage yoshida = DrawnByDc(QString::fromUtf8("𠮷"));
    const QImage ownYoshida = DrawnDirectly(kSerif, QString::fromUtf8("𠮷"));
    EXPECT_GT(Count(yoshida, Cell(0), IsInk), 300);
    // Tested from two sides: nearly the same as the serif face drawn directly, and far from the
    // box.
    EXPECT_LT(Difference(yoshida, ownYoshida, Cell(0)), 0.02);
    EXPECT_GT(Difference(yoshida, box, Cell(0)), 0.3);
    // Repeated with the measure that forgives a shift of one pixel, so the difference from the box
    // has to be one of shape.
    EXPECT_GT(InkMismatch(yoshida, box, Cell(0)), 0.3);

    const QImage grin = DrawnByDc(kGrin);
    const QImage ownGrin = DrawnDirectly(kEmoji, kGrin);
    // A quarter of the em square, 1600 of 6400 pixels, has to be in colour; a black-and-white
    // emoji would fail.
    EXPECT_GT(Count(grin, Cell(0), IsColourful), kEmPixels * kEmPixels / 4) << "a colour emoji";
    EXPECT_LT(Difference(grin, ownGrin, Cell(0)), 0.02);
    // The box shows no colour, so the colour count does tell the two apart.
    EXPECT_EQ(Count(box, Cell(0), IsColourful), 0);
}

// The scene as each output writes it, rasterised at kDpi.
struct COutput {
    const char* pszName;
    QString strFile;
    QImage image;
};

COutput Write(const char* pszFormat, const QString& strDir) {
    // "printer" writes scene.pdf just as "pdf" does, so in one directory the later call replaces
    // the earlier file. A caller has to finish with a file before it writes the next format.
    COutput out{
        pszFormat, strDir + "/scene." + (QString(pszFormat) == "printer" ? "pdf" : pszFormat), {}};
    const QString strText = kYoshida + kGrin;
    // The printer goes through CPrinterDevice on a QPrinter that prints to a PDF file, so no real
    // printer is needed.
    if (QString(pszFormat) == "printer") {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.strFile);
        printer.setPageSize(kPage);
        UsePrintableArea(&printer);
        CPrinterDevice device(&printer);
        CPainterDC dc(&device);
        // Set before DrawScene, whose coordinates are hundredths of an inch.
        dc.SetMapMode(MM_LOENGLISH);
        EXPECT_TRUE(dc.StartPage(1));
        DrawScene(dc, strText);
        EXPECT_TRUE(dc.EndPage(1));
        EXPECT_TRUE(device.Finish());
    } else {
        QString strError;
        const bool bPdf = QString(pszFormat) == "pdf";
        // The picture formats are made at kDpi so that their pixels are those of the page; the PDF
        // is made at 1200 dpi and brought down to kDpi afterwards.
        auto pDevice = CreateFileDevice(out.strFile, kPage, bPdf ? 1200 : kDpi, 1, &strError);
        EXPECT_TRUE(pDevice) << strError.toStdString();
        // Returns a null image, which the caller's check of the size turns into a failure.
        if (!pDevice)
            return out;
        CPainterDC dc(pDevice.get());
        dc.SetMapMode(MM_LOENGLISH);
        EXPECT_TRUE(dc.StartPage(1));
        DrawScene(dc, strText);
        EXPECT_TRUE(dc.EndPage(1));
        // The device has to be finished before the file is read back below.
        EXPECT_TRUE(pDevice->Finish()) << pDevice->GetError().toStdString();
    }
    const QString strPng = strDir + "/" + pszFormat + "-raster.png";
    if (out.strFile.endsWith(".png")) {
        out.image.load(out.strFile);
    } else if (out.strFile.endsWith(".pdf")) {
        // pdftoppm adds ".png" to the name itself, so the last four characters are cut off;
        // -singlefile keeps it from adding a page number.
        RunProgram("pdftoppm", {"-r", QString::number(kDpi), "-png", "-singlefile", out.strFile,
                                strPng.chopped(4)});
        out.image.load(strPng);
    } else {
        // The size is given in page pixels so that the cells fall in the same place, and the
        // background is painted white because the ink tests compare with white.
        RunProgram("rsvg-convert", {"--width", QString::number(kPagePixels.width()), "--height",
                                    QString::number(kPagePixels.height()), "--background-color",
                                    "white", "--output", strPng, out.strFile});
        out.image.load(strPng);
    }
    // One format without transparency for all outputs, so that their pixels can be compared.
    out.image = out.image.convertToFormat(QImage::Format_RGB32);
    return out;
}

TEST(GlyphFallback, PdfSvgAndThePrinterShowWhatThePngShows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const COutput png = Write("png", dir.path());
    ASSERT_EQ(png.image.size(), kPagePixels);
    // The PNG device has to draw what RenderImage draws; the other formats are then measured
    // against the PNG.
    EXPECT_LT(Difference(png.image, DrawnByDc(kYoshida + kGrin), png.image.rect()), 0.01);

    for (const char* pszFormat : {"pdf", "printer", "svg"}) {
        SCOPED_TRACE(pszFormat);
        const COutput out = Write(pszFormat, dir.path());
        // A converter may round the page up by a pixel, so larger is accepted; the cells are
        // measured from the top left corner and do not move.
        ASSERT_GE(out.image.width(), kPagePixels.width());
        ASSERT_GE(out.image.height(), kPagePixels.height());
        // The cells hold 𠮷, 田 and the emoji, in this order.
        for (int nCell = 0; nCell < 3; ++nCell) {
            SCOPED_TRACE(nCell);
            const QRect rc = Cell(nCell);
            const QRect ink = InkBox(Part(png.image, rc), IsInk);
            const QRect inkOut = InkBox(Part(out.image, rc), IsInk);
            // manhattanLength() adds both offsets, so a corner may be off by 2 pixels across and 2
            // down, but not by 3 and 2.
            EXPECT_LE((ink.topLeft() - inkOut.topLeft()).manhattanLength(), 4);
            EXPECT_LE((ink.bottomRight() - inkOut.bottomRight()).manhattanLength(), 4);
            // Qt places a bitmap glyph a pixel or two apart at another resolution.
            if (nCell < 2) {
                EXPECT_LT(InkMismatch(png.image, out.image, rc), 0.02);
            }
        }
        // The fallback glyph has to stay black: it must not come out of the colour face.
        EXPECT_EQ(Count(out.image, Cell(0), IsColourful), 0);
        const int nColourful = Count(png.image, Cell(2), IsColourful);
        EXPECT_GT(nColourful, kEmPixels * kEmPixels / 4);
        // Within a twentieth of the PNG's count: 2000 coloured pixels allow 100 more or fewer.
        EXPECT_NEAR(Count(out.image, Cell(2), IsColourful), nColourful, nColourful / 20);

        QFile file(out.strFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (out.strFile.endsWith(".pdf")) {
            // The fallback face is embedded as a font, the colour emoji as a picture.
            const QString strFonts = RunProgram("pdffonts", {out.strFile});
            // The name has to be followed by a "yes" on the same line of the listing, since the
            // dot does not match a newline.
            EXPECT_TRUE(
                strFonts.contains(QRegularExpression("NotoSerifCJKjp-Regular\\s.*\\syes\\s")))
                << strFonts.toStdString();
            EXPECT_TRUE(strFonts.contains("IPAMincho")) << strFonts.toStdString();
            // A picture with transparency is listed with a mask of its own, so one mask stands for
            // one emoji picture.
            EXPECT_EQ(RunProgram("pdfimages", {"-list", out.strFile}).count(" smask "), 1);
        } else {
            const QString strSvg = QString::fromUtf8(file.readAll());
            // The text has to stay text in the SVG. [^>]* cannot leave the tag, so the family and
            // the character belong to the same element.
            EXPECT_TRUE(
                strSvg.contains(QRegularExpression("font-family=\"Noto Serif CJK JP\"[^>]*>\\s*" +
                                                   QString::fromUtf8("𠮷") + "</text>")));
            EXPECT_TRUE(strSvg.contains(QRegularExpression("font-family=\"IPAMincho\"[^>]*>\\s*" +
                                                           QString::fromUtf8("田") + "</text>")));
            // The emoji is the single picture; the other two characters must not be turned into
            // one.
            EXPECT_EQ(strSvg.count("<image "), 1);
        }
    }
}

// Records message boxes for as long as it lives. The hook is shared by the whole process, so two
// of these at once would take it from each other.
class CNoticeCapture {
public:
    CNoticeCapture() {
        CMessageBox::SetHook(
            [this](const CMessageBoxRecord& record) { m_records.push_back(record); });
    }
    // The hook holds a pointer to this object and has to be cleared before m_records is gone.
    ~CNoticeCapture() { CMessageBox::SetHook({}); }
    std::vector<CMessageBoxRecord> m_records;
};

TEST(GlyphNotice, NamesEachCharacterNoFontHasOnce) {
    const QString kUnassigned = QString::fromUcs4(U"\U0002FFFD");
    EXPECT_TRUE(GlyphCoverage::CanPrint(kYoshida + kGrin + QString::fromUtf8("髙﨑")));
    EXPECT_FALSE(GlyphCoverage::CanPrint(kNoGlyph));
    EXPECT_FALSE(GlyphCoverage::CanPrint(kUnassigned));
    // Names are given in the order of the text, with at least four digits: "A" is U+0041.
    EXPECT_EQ(GlyphCoverage::CodePointNames(kNoGlyph + "A"), "U+10FFFD U+0041");

    // Builds the expected record around a message text, so the steps below spell out only the
    // text.
    const auto notice = [](const QString& str) {
        return CMessageBoxRecord{str, LoadResString(57344), false};
    };
    // A single character has a wording of its own; several at once are listed after a common first
    // line, as in the last step.
    const QString strOne =
        QString::fromUtf8("「") + kNoGlyph +
        QString::fromUtf8("」(U+10FFFD) は印刷できる書体がないため、□で印刷されます。");
    // The steps share one CGlyphNotice and depend on their order. The second names U+10FFFD, so
    // the next two stay silent, and the last names just its two new characters although U+10FFFD
    // is in the text again.
    const struct {
        const char* pszCase;
        QString strText;
        std::vector<CMessageBoxRecord> records;
    } steps[] = {
        {"printable text", QString::fromUtf8("𠮷田 髙﨑 😀"), {}},
        {"a character no font has", QString::fromUtf8("𠮷田") + kNoGlyph, {notice(strOne)}},
        {"typing on", QString::fromUtf8("𠮷田") + kNoGlyph + "A", {}},
        {"the same character again", kNoGlyph + kNoGlyph, {}},
        {"two more at once",
         kNoGlyph + kUnassigned + QString::fromUcs4(U"\U0002FFFC"),
         {notice(QString::fromUtf8("次の文字は印刷できる書体がないため、□で印刷されます。\n「") +
                 kUnassigned + QString::fromUtf8("」(U+2FFFD)、「") +
                 QString::fromUcs4(U"\U0002FFFC") + QString::fromUtf8("」(U+2FFFC)"))}},
    };
    CNoticeCapture capture;
    CGlyphNotice glyphNotice;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszCase);
        // Cleared before each step, so that each is compared with its own message boxes alone.
        capture.m_records.clear();
        glyphNotice.Check(nullptr, step.strText);
        EXPECT_EQ(capture.m_records, step.records);
    }
    // Another dialog names it again.
    capture.m_records.clear();
    // A new object starts with nothing named yet: the memory belongs to the object and is not
    // shared.
    CGlyphNotice().Check(nullptr, kNoGlyph);
    EXPECT_EQ(capture.m_records, (std::vector<CMessageBoxRecord>{notice(strOne)}));
}

} // namespace
