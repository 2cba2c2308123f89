// A temporary profile for one test: XDG_CONFIG_HOME points at a fresh directory and the
// program's profile store at the file in it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>

class CTempProfile {
public:
    CTempProfile();
    ~CTempProfile();
    QString Dir() const { return m_dir.path(); }
    QString Path() const { return m_strPath; }
    // Replaces the file's bytes.
    void WriteBytes(const QByteArray& bytes) const;
    QByteArray ReadBytes() const;
    // The value the program's store holds, or none when the key is missing.
    std::optional<QString> Get(const QString& strSection, const QString& strKey) const;
    // Writes a value through the program's store; fails the test when the write fails.
    void Set(const QString& strSection, const QString& strKey, const QString& strValue) const;

private:
    QTemporaryDir m_dir;
    QString m_strPath;
    QByteArray m_oldXdg;
};
