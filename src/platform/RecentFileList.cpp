/*
 * Keeps the recently used files, newest first and without duplicates, in m_files, which never
 * holds more than m_nSize paths. ReadList and WriteList exchange it with numbered profile entries.
 * UpdateMenu shows it as menu items with consecutive command ids from ID_FILE_MRU_FILE1, so an
 * item's offset from that id is its index in the list.
 */
#include "platform/RecentFileList.h"

#include "platform/CommandActions.h"
#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "platform/WinApp.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The first item's own text, kept as the menu resource gave it.
constexpr char kPlaceholderProperty[] = "zarvokRecentPlaceholder";

QString Absolute(const QString& strPath) {
    return QFileInfo(strPath).absoluteFilePath();
}

} // namespace

// The size is limited to the command ids reserved for the menu items, and to at least one.
CRecentFileList::CRecentFileList(int nSize, QString strSection, QString strEntryFormat)
    : m_nSize(std::clamp(nSize, 1, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1)),
      m_strSection(std::move(strSection)), m_strEntryFormat(std::move(strEntryFormat)) {}

// With room for four, adding C to A B C D gives C A B D, and adding E then gives E C A B.
void CRecentFileList::Add(const QString& strPathIn) {
    const QString strPath = Absolute(strPathIn);
    m_files.removeAll(strPath);
    m_files.prepend(strPath);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < m_files.size())
        m_files.removeAt(nIndex);
}

// Empty and repeated entries are skipped, so gaps close: if only entries 1 and 3 are filled, the
// third becomes index 1.
void CRecentFileList::ReadList(CWinApp* pApp) {
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString strPath =
            pApp->GetProfileString(m_strSection, m_strEntryFormat.arg(i + 1), QString());
        if (!strPath.isEmpty() && !m_files.contains(strPath))
            m_files << strPath;
    }
}

void CRecentFileList::WriteList(CWinApp* pApp) const {
    for (int i = 0; i < m_nSize; ++i) {
        const QString strKey = m_strEntryFormat.arg(i + 1);
        // Past the end of the list this is an empty string, which clears entries left from a
        // longer list.
        const QString strPath = m_files.value(i);
        // A slot that is empty already stays out of the file.
        if (strPath != pApp->GetProfileString(m_strSection, strKey, QString()))
            pApp->WriteProfileString(m_strSection, strKey, strPath);
    }
}

// /home/user/a&b.txt at index 0 becomes "&1 ~/a&&b.txt". The slash in the comparison keeps
// /home/user2 from matching, and ampersands are doubled last, so that one in the home path does
// not spoil the match.
QString CRecentFileList::MenuText(int nIndex) const {
    QString strPath = QDir::toNativeSeparators(m_files.value(nIndex));
    const QString strHome = QDir::homePath();
    if (strHome.size() > 1 && strPath.startsWith(strHome + QLatin1Char('/')))
        strPath = QLatin1Char('~') + strPath.mid(strHome.size());
    strPath.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(nIndex + 1).arg(strPath);
}

bool CRecentFileList::UpdateMenu(QMenu* pMenu, CCommandActions* pActions) const {
    QAction* pFirst = nullptr;
    for (QAction* pAction : pMenu->actions()) {
        if (CMenuBuilder::CommandId(pAction) == ID_FILE_MRU_FILE1)
            pFirst = pAction;
    }
    if (!pFirst)
        return false;
    // Saved on the first call only; later the item's text may be a file name.
    if (!pFirst->property(kPlaceholderProperty).isValid())
        pFirst->setProperty(kPlaceholderProperty, pFirst->text());
    // Runs over all possible items, not just the present files, because the list may have become
    // shorter.
    for (int i = 1; i < m_nSize; ++i) {
        if (QAction* pAction = pActions->FindAction(ID_FILE_MRU_FILE1 + i))
            pMenu->removeAction(pAction);
    }
    if (m_files.isEmpty()) {
        pFirst->setText(pFirst->property(kPlaceholderProperty).toString());
        return true;
    }
    pFirst->setText(MenuText(0));
    // Fetched again after the removals, so the neighbour found is one that stays. If there is
    // none, pBefore is null and insertAction appends. Inserting each item before the same
    // neighbour keeps them in list order.
    const QList<QAction*> actions = pMenu->actions();
    const qsizetype nAt = actions.indexOf(pFirst);
    QAction* pBefore = actions.value(nAt + 1);
    for (int i = 1; i < m_files.size(); ++i) {
        QAction* pAction = pActions->GetAction(ID_FILE_MRU_FILE1 + i);
        pAction->setText(MenuText(i));
        pMenu->insertAction(pBefore, pAction);
    }
    return true;
}
