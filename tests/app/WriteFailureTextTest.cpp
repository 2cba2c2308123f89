// The profile's write failures in the user's words: every reason in Japanese, the system's own
// text only where the program has none.
#include "app/WriteFailureText.h"
#include "settings/ProfileStore.h"

#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using F = CWriteFailure;

// What is left of a text once the file name and the value's place are taken out: no English.
bool IsJapaneseThroughout(QString strText, const F& failure) {
    // strText is a copy, so cutting pieces out leaves the caller's text whole. The path and the
    // place hold Latin letters of their own, such as "CurTitle", and have to go before the search.
    strText.remove(failure.strPath).remove(failure.strWhere);
    // Technical names that have no Japanese form and may stay in a message.
    for (const char* pszName : {"Shift-JIS", "UTF-8", "UTF-16", "ACL", "BOM"})
        strText.remove(QString::fromLatin1(pszName));
    // Two Latin letters in a row count as English. "アクセス権(ACL)" passes once ACL is cut out, while
    // a leftover "No such file" would fail.
    return !strText.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

TEST(WriteFailureText, EveryReasonHasAJapaneseText) {
    const struct {
        F::EKind eKind;
        // 0 for kinds that are told apart without a system error. ReadOnly and System choose their
        // words by it: ReadOnly with EACCES speaks of the file, with EROFS of the disk.
        int nErrno;
        // A piece that must occur in the text, not the whole of it, so the words around it can
        // change.
        const char* pszExpect;
    } kCases[] = {
        {F::LineBreak, 0, "改行"},
        {F::BadKey, 0, "項目名"},
        {F::LoneSurrogate, 0, "保存できない文字"},
        {F::NoFile, 0, "場所が決まっていません"},
        {F::DanglingLink, 0, "存在しないファイルへのシンボリックリンク"},
        {F::NotRegularFile, 0, "ファイルではありません"},
        {F::ReadOnly, EACCES, "読み取り専用です"},
        {F::ReadOnly, EROFS, "読み取り専用のディスク"},
        {F::Locked, 0, "使用中"},
        {F::NotConvertible, 0, "12 行目"},
        {F::UnknownEncoding, 0, "UTF-16"},
        {F::MarkedUtf8ButShiftJis, 0, "BOM"},
        {F::Changed, 0, "書き換え続けて"},
        {F::AttributesNotKept, 0, "アクセス権(ACL)"},
        {F::System, ENOSPC, "ディスクがいっぱい"},
        {F::System, EDQUOT, "ディスクがいっぱい"},
        {F::System, EACCES, "権限がありません"},
        {F::System, EPERM, "権限がありません"},
        {F::System, EROFS, "読み取り専用のディスク"},
        {F::System, EISDIR, "ファイルではありません"},
        {F::System, ENOTDIR, "フォルダではないもの"},
        {F::System, ENOENT, "フォルダが見つかりません"},
        {F::System, EIO, "読み書きでエラー"},
        {F::System, ELOOP, "シンボリックリンクが多すぎる"},
        {F::System, ENAMETOOLONG, "ファイル名が長すぎます"},
        {F::System, EFBIG, "大きさの上限"},
    };
    for (const auto& c : kCases) {
        F failure;
        failure.eKind = c.eKind;
        failure.nErrno = c.nErrno;
        failure.strPath = QStringLiteral("/home/user/.config/zarvok.ini");
        failure.strWhere = QStringLiteral("[Option] CurTitle");
        // The same path, place and line go into each case, and the text uses what it needs.
        // NotConvertible shows the line, hence "12 行目" in its row.
        failure.nLine = 12;
        const QString strText = WriteFailureText(failure);
        // Adds the full message to the report when one of the two checks below fails.
        SCOPED_TRACE(strText.toStdString());
        EXPECT_TRUE(strText.contains(QString::fromUtf8(c.pszExpect)));
        EXPECT_TRUE(IsJapaneseThroughout(strText, failure));
    }
    // A reason the program has no words for keeps the system's text, after its own.
    F odd;
    odd.eKind = F::System;
    // EXDEV has no row above. Only the start is compared, since the system's own words follow it
    // and may be English.
    odd.nErrno = EXDEV;
    odd.strPath = QStringLiteral("/p/zarvok.ini");
    EXPECT_TRUE(WriteFailureText(odd).startsWith(
        "/p/zarvok.ini に書き込めませんでした(システムのエラー: "));
}

// Real faults give the reasons the texts are for.
TEST(WriteFailureText, RealFaultsAreNamed) {
    CTempProfile profile;
    // The store is shared by the whole program. Each obstacle below is put at its path, tried and
    // cleared away before the next.
    CProfileStore& store = GetAppProfile();
    EXPECT_FALSE(store.WriteProfileString("Default", "氏名1", "一行目\r\n二行目"));
    EXPECT_EQ(store.GetLastFailure().eKind, F::LineBreak);
    // The place is written as "[section] key", and the message repeats it in brackets.
    EXPECT_EQ(store.GetLastFailure().strWhere, "[Default] 氏名1");
    EXPECT_EQ(WriteFailureText(store.GetLastFailure()),
              "値に改行が含まれているため保存できません([Default] 氏名1)。");

    // Makes a link at the profile's path whose target does not exist.
    ASSERT_TRUE(QFile::link(profile.Dir() + "/nowhere.ini", profile.Path()));
    EXPECT_FALSE(store.WriteProfileString("Default", "氏名1", "x"));
    EXPECT_EQ(store.GetLastFailure().eKind, F::DanglingLink);
    // Removes the link itself, freeing the name for the folder made next.
    ASSERT_TRUE(QFile::remove(profile.Path()));

    ASSERT_TRUE(QDir().mkpath(profile.Path()));
    EXPECT_FALSE(store.WriteProfileString("Default", "氏名1", "x"));
    EXPECT_EQ(store.GetLastFailure().eKind, F::NotRegularFile);
    ASSERT_TRUE(QDir(profile.Path()).removeRecursively());

    // A file where the profile's directory should be.
    const QString strBlocked = profile.Dir() + "/blocked";
    {
        // The block closes the file at its end; an empty one is enough to stand in the way.
        QFile file(strBlocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The path now runs through a plain file, which the system answers with ENOTDIR.
    store.SetPath(strBlocked + "/zarvok.ini");
    EXPECT_FALSE(store.WriteProfileString("Default", "氏名1", "x"));
    EXPECT_EQ(store.GetLastFailure().eKind, F::System);
    EXPECT_EQ(store.GetLastFailure().nErrno, ENOTDIR);
    EXPECT_TRUE(WriteFailureText(store.GetLastFailure()).contains("フォルダではないもの"));

    store.SetPath(profile.Path());
    EXPECT_TRUE(store.WriteProfileString("Default", "氏名1", "x"));
    // A write that succeeds clears the failure left by the one before.
    EXPECT_EQ(store.GetLastFailure().eKind, F::None);
}

} // namespace
