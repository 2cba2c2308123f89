// Titles taken over from another profile (取り込み): every key of the title's section, as the
// other profile holds it, and the pictures it shows. The other profile is only read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class CProfileStore;

class CTitleImport {
public:
    // The profile at sourcePath; Check it before (CProfileFileCheck).
    explicit CTitleImport(const QByteArray& sourcePath);
    ~CTitleImport();

    // The titles the profile holds: "Default" and its listed titles that have a section, in the
    // order of its list.
    QStringList Titles() const;
    // Whether target already has a title of this name (a section, or its list names it).
    static bool HasTitle(CProfileStore& target, const QString& strTitle);
    // Copies the title into target: the keys of its section in one write (a key that only
    // target had takes its default), its pictures into target's folder, and its name onto
    // target's title list. False when the write failed (target's GetLastFailure says why);
    // *pnPicturesMissed counts the pictures that could not be copied.
    bool Import(CProfileStore& target, const QString& strTitle, int* pnPicturesMissed) const;

    // The names of the keys of section strSection of the profile text bytes, in file order,
    // each once (blanks around them taken off; case folded only to match).
    static QStringList KeysOf(const QByteArray& bytes, const QString& strSection);

private:
    QByteArray m_path;
    QByteArray m_bytes;
    std::unique_ptr<CProfileStore> m_pSource;
};
