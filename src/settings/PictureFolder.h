// The profile's own picture folder: the pictures a design draws, copied in and named by their
// content, beside the profile and named after it (zarvok-pictures for zarvok.ini). Only the
// owner can read it (0700, files 0600), and nothing in it is opened through a symbolic link.
#pragma once

#include <QByteArray>
#include <QString>

// A file no larger than this is taken as a picture.
constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;

class CPictureFolder {
public:
    enum class EResult {
        Ok,
        // No such file in the folder, or no folder.
        Missing,
        // Larger than kMaxPictureBytes.
        TooLarge,
        // Not the bytes its name says: changed or cut short since it was copied in.
        Changed,
        // A link, a folder or another kind of file; or a name the folder never gives.
        NotAFile,
        // The system refused (permissions, a full disk ...); errno says why.
        SystemError,
    };

    // The folder of the profile at profilePath.
    explicit CPictureFolder(const QByteArray& profilePath);
    const QByteArray& GetPath() const { return m_path; }

    // Whether strName is a name the folder gives: 64 lower-case hex digits and .png, .jpg or .svg.
    static bool IsPictureName(const QString& strName);
    // The name bytes of that type are stored under; strType is "png", "jpg" or "svg".
    static QString NameFor(const QByteArray& bytes, const QString& strType);
    // The path of a file of the folder; empty for a name the folder never gives.
    QString PathOf(const QString& strName) const;

    // Reads a file of the folder whole, checking its content against its name.
    EResult Read(const QString& strName, QByteArray* pBytes, int* pErrno = nullptr) const;
    // Reads the file at a path PathOf gave, the same way.
    static EResult ReadPath(const QString& strPath, QByteArray* pBytes, int* pErrno = nullptr);
    // Copies bytes of that type in (the folder made when missing) and gives the name it has.
    EResult Add(const QByteArray& bytes, const QString& strType, QString* pName,
                int* pErrno = nullptr) const;

private:
    CPictureFolder() = default;
    // The folder opened without following a link, made first when bCreate; -1 on failure.
    int OpenFolder(bool bCreate, int* pErrno) const;

    QByteArray m_path;
};
