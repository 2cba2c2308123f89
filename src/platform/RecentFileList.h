// The recent-file list of ﾌｧｲﾙ: the files last opened, newest first, kept in the application's
// profile as "Recent File List" / "File1" … and shown in the menu in the place of its first item
// (ID_FILE_MRU_FILE1), which says "以前開いたファイル", disabled, while the list is empty.
#pragma once

#include <QString>
#include <QStringList>

class CCommandActions;
class CWinApp;
class QMenu;

class CRecentFileList {
public:
    CRecentFileList(int nSize, QString strSection = QStringLiteral("Recent File List"),
                    QString strEntryFormat = QStringLiteral("File%1"));

    int GetSize() const { return int(m_files.size()); }
    int GetMaxSize() const { return m_nSize; }
    QString operator[](int nIndex) const { return m_files.value(nIndex); }

    // Puts the file first; one already there moves up.
    void Add(const QString& strPath);
    void Remove(int nIndex);

    void ReadList(CWinApp* pApp);
    // Every slot, an empty one for an entry no longer there.
    void WriteList(CWinApp* pApp) const;

    // The menu items of the list in pMenu, after the first one's place, from the shared actions;
    // true when pMenu is the one that holds the list.
    bool UpdateMenu(QMenu* pMenu, CCommandActions* pActions) const;
    // The text of entry nIndex in the menu: its number as the mnemonic, the path with the home
    // folder as "~".
    QString MenuText(int nIndex) const;

private:
    int m_nSize;
    QString m_strSection;
    QString m_strEntryFormat;
    QStringList m_files;
};
