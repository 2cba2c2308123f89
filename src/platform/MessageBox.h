// Message boxes as the program's dialogs show them: a fixed text, the OK button only and the
// application's title (string 57344) as caption, after the default beep or without it.
#pragma once

#include <QString>
#include <functional>

class QWidget;

struct CMessageBoxRecord {
    QString strText;
    QString strCaption;
    bool bBeep = false;
    bool operator==(const CMessageBoxRecord&) const = default;
};

class CMessageBox {
public:
    enum EBeep { NoBeep, Beep };

    // Shows the box modally over pOwner (or the active window) and returns IDOK.
    static int Show(QWidget* pOwner, const QString& strText, EBeep eBeep);
    // A question with はい and いいえ (いいえ the default); IDYES or IDNO. Under a hook, which
    // records it as a box, the answer is IDNO.
    static int Ask(QWidget* pOwner, const QString& strText);
    // The default beep alone, without a box (MessageBeep), as a limited edit control sounds it.
    // A hook gets it as a record with no text and no caption.
    static void MessageBeep();

    // While a hook is set, every box (and its beep) goes to the hook instead of the screen and
    // speakers, and Show returns at once; tests see the program's messages this way.
    using Hook = std::function<void(const CMessageBoxRecord&)>;
    static void SetHook(Hook fn);
};
