// One profile gives the same output in every locale, and the PDF's text is the card's text.
#include "TempProfile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct CItem {
    const char* pszItem;
    const char* pszText;
    const char* pszFace;
    int nY;
};

// Windows faces, a Latin face that is not installed, the IPA faces by both their names, and
// the texts that a PDF's text most often gets wrong: kanji that Noto draws with the glyphs of
// Kangxi radicals, characters outside the BMP, a colour emoji, both kinds of space.
const CItem kItems[] = {
    {"氏名1", "山田 太郎", "ＭＳ 明朝", 20},    {"氏名2", "𠮷野　髙橋", "ＭＳ ゴシック", 45},
    {"肩書き1", "﨑 ｱｲｳｴｵ", "IPAMincho", 70},   {"肩書き2", "名刺 😀", "IPA Pゴシック", 95},
    {"電話", "TEL 03-1234-5678", "Arial", 120}, {"住所1", "東京都千代田区", "IPA明朝", 145},
};

struct CEnv {
    const char* pszName;
    const char* pszLang;
    const char* pszLanguage; // nullptr: unset
};

const CEnv kEnvs[] = {
    {"C", "C", nullptr},
    {"C.UTF-8", "C.UTF-8", nullptr},
    {"en_US.UTF-8", "en_US.UTF-8", nullptr},
    {"ja_JP.UTF-8", "ja_JP.UTF-8", nullptr},
    {"LANGUAGE=ja", "C.UTF-8", "ja"},
};

QProcessEnvironment Environment(const CEnv& env) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* pszName : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "FC_LANG"})
        environment.remove(pszName);
    environment.insert("LANG", env.pszLang);
    if (env.pszLanguage)
        environment.insert("LANGUAGE", env.pszLanguage);
    return environment;
}

QByteArray RunIn(const QProcessEnvironment& environment, const QString& strProgram,
                 const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(strProgram, args);
    EXPECT_TRUE(process.waitForFinished(120000)) << strProgram.toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << strProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QByteArray ReadFile(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// pdffonts' table without its header: name, type, encoding, embedded, subset, unicode.
QStringList FontRows(const QByteArray& listing) {
    QStringList rows = QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts).mid(2);
    for (QString& strRow : rows)
        strRow = strRow.simplified().section(' ', 0, -3); // the object number differs by run
    rows.sort();
    return rows;
}

// The rows without the subsets' tags, which are new in each file.
QStringList Untagged(QStringList rows) {
    rows.replaceInStrings(QRegularExpression("^[A-Z]{6}\\+"), "");
    rows.sort();
    return rows;
}

class LocaleOutput : public ::testing::Test {
protected:
    LocaleOutput() {
        for (const CItem& item : kItems) {
            const QString strItem = QString::fromUtf8(item.pszItem);
            m_profile.Set("Default", strItem, QString::fromUtf8(item.pszText));
            m_profile.Set("Default", strItem + "xpos", "10");
            m_profile.Set("Default", strItem + "ypos", QString::number(item.nY));
            m_profile.Set("Default", strItem + "Font", "-18 0 0 0 400 0 0 0 128 0 0 0 17 0");
            m_profile.Set("Default", strItem + "FontFace", QString::fromUtf8(item.pszFace));
        }
        m_profile.Set("Default", "MaxPage", "1");
        m_profile.Set("Option", "Column", "1");
        m_profile.Set("Option", "Line", "1");
    }
    QString Out(const QString& strName) const { return m_profile.Dir() + "/" + strName; }

    CTempProfile m_profile;
};

TEST_F(LocaleOutput, EveryLocaleDrawsWithTheSameFaces) {
    const QString strLocales = QString::fromUtf8(RunIn(Environment(kEnvs[0]), "locale", {"-a"}));
    struct COutput {
        QByteArray trace, png;
        QStringList fonts;
    } first;
    for (const CEnv& env : kEnvs) {
        SCOPED_TRACE(env.pszName);
        const QString strLang = QString::fromLatin1(env.pszLang);
        if (strLang.contains('_')) {
            ASSERT_TRUE(strLocales.contains(QString(strLang).replace("UTF-8", "utf8")))
                << "scripts/setup --test makes the locale";
        }
        const QProcessEnvironment environment = Environment(env);
        const QString strDir = QString::fromLatin1(env.pszName).replace('=', '-');
        COutput out;
        for (const char* pszExt : {"jsonl", "png", "pdf"}) {
            RunIn(environment, ZARVOK_BIN_DIR "/zarvok-print",
                  {"--profile", m_profile.Path(), "--dpi", "150", Out(strDir + "." + pszExt)});
        }
        out.trace = ReadFile(Out(strDir + ".jsonl"));
        out.png = ReadFile(Out(strDir + ".png"));
        out.fonts = FontRows(RunIn(environment, "pdffonts", {Out(strDir + ".pdf")}));
        ASSERT_FALSE(out.trace.isEmpty());
        ASSERT_FALSE(out.png.isEmpty());
        // The faces the profile names, never the fallback in their place.
        for (const char* pszFont : {"IPAMincho", "IPAGothic", "IPAPGothic"})
            EXPECT_EQ(out.fonts.filter(QRegularExpression(QString("^[A-Z]{6}\\+") + pszFont + " "))
                          .size(),
                      1)
                << pszFont << ": " << out.fonts.join('\n').toStdString();
        if (&env == &kEnvs[0]) {
            first = out;
            continue;
        }
        EXPECT_EQ(out.trace, first.trace);
        EXPECT_TRUE(out.png == first.png) << "the PNG differs from the one under C";
        EXPECT_EQ(Untagged(out.fonts), Untagged(first.fonts));
    }
}

TEST_F(LocaleOutput, ThePdfsTextIsTheCardsText) {
    const QString strPdf = Out("cards.pdf");
    for (const CEnv& env : {kEnvs[0], kEnvs[3]}) {
        SCOPED_TRACE(env.pszName);
        const QProcessEnvironment environment = Environment(env);
        RunIn(environment, ZARVOK_BIN_DIR "/zarvok-print", {"--profile", m_profile.Path(), strPdf});
        const QString strText =
            QString::fromUtf8(RunIn(environment, "pdftotext", {"-layout", strPdf, "-"}));
        QStringList lines = strText.split('\n', Qt::SkipEmptyParts);
        for (QString& strLine : lines)
            strLine = strLine.trimmed();
        lines.removeAll(QString());
        // pdftotext gives every blank, the full-width one too, as a word break; the map
        // itself keeps U+3000.
        QStringList wanted;
        for (const CItem& item : kItems)
            wanted.append(QString::fromUtf8(item.pszText).replace(QChar(0x3000), ' '));
        EXPECT_EQ(lines, wanted) << strText.toStdString();
        EXPECT_TRUE(ReadFile(strPdf).contains("> <3000>"));
        // Every font is a subset, and says so.
        for (const QString& strRow : FontRows(RunIn(environment, "pdffonts", {strPdf})))
            EXPECT_TRUE(strRow.contains(QRegularExpression("^[A-Z]{6}\\+\\S+ .* yes yes yes$")))
                << strRow.toStdString();
    }
}

} // namespace
