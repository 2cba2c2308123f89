// The notice for characters that no installed font draws.
#pragma once

#include <QSet>
#include <QString>

class QWidget;

// Tells the user which characters will print as boxes, once per character while it lives.
class CGlyphNotice {
public:
    // One message box over pOwner for the characters of str that no font draws and that were
    // not named before; nothing when there are none.
    void Check(QWidget* pOwner, const QString& str);

private:
    QSet<QString> m_setNamed;
};
