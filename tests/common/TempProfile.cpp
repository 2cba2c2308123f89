/*
 * Points XDG_CONFIG_HOME and the program's shared store at a temporary folder for the object's
 * lifetime, and reads and writes the profile there as raw bytes or through the store.
 */
#include "TempProfile.h"

#include "settings/ProfileStore.h"

#include <QFile>
#include <gtest/gtest.h>

CTempProfile::CTempProfile() {
    m_oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    m_strPath = m_dir.path() + "/zarvok.ini";
    GetAppProfile().SetPath(m_strPath);
}

CTempProfile::~CTempProfile() {
    qputenv("XDG_CONFIG_HOME", m_oldXdg);
    GetAppProfile().SetPath(CProfileStore::DefaultPath());
}

// A failed ASSERT returns from this method only; the calling test runs on, marked as failed.
void CTempProfile::WriteBytes(const QByteArray& bytes) const {
    QFile file(m_strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray CTempProfile::ReadBytes() const {
    QFile file(m_strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<QString> CTempProfile::Get(const QString& strSection, const QString& strKey) const {
    // Asked first, so that a key with an empty value is told from a missing one.
    if (!GetAppProfile().HasKey(strSection, strKey))
        return std::nullopt;
    return GetAppProfile().GetProfileString(strSection, strKey, {});
}

void CTempProfile::Set(const QString& strSection, const QString& strKey,
                       const QString& strValue) const {
    ASSERT_TRUE(GetAppProfile().WriteProfileString(strSection, strKey, strValue))
        << GetAppProfile().GetLastError().toStdString();
}
