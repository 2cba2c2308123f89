// Drives a dialog by control ID as the user would, and catches the message boxes, colour
// dialogs and modal dialogs it opens.
#pragma once

#include "platform/ColorDialog.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"

#include <QStringList>
#include <functional>
#include <vector>

class CDialogDriver {
public:
    explicit CDialogDriver(CDialog& dlg) : m_dlg(dlg) {}

    // Clears the edit and types str into it one character at a time.
    void Type(int nID, const QString& str);
    // Types str at the caret, one character at a time, keeping what the edit holds.
    void TypeOn(int nID, const QString& str);
    // An input method's commit string at the caret.
    void Commit(int nID, const QString& str);
    // Puts str on the clipboard and pastes it at the caret.
    void Paste(int nID, const QString& str);
    void Click(int nID);
    void ClickItem(int nID, int nIndex);
    // Chooses entry nIndex of a drop-down list, as a click on it in the open list does.
    void Choose(int nID, int nIndex);
    void DoubleClickItem(int nID, int nIndex);
    // A key pressed in the control nID, or in the focused control for 0.
    void Key(Qt::Key key, int nID = 0);

    QString Text(int nID) const { return m_dlg.GetDlgItemText(nID); }
    QStringList Items(int nID) const;
    int CurSel(int nID) const;
    bool Checked(int nID) const;
    bool IsOpen() const;

private:
    QWidget* Item(int nID) const;
    CDialog& m_dlg;
};

// Runs dlg modally with fn as its user; returns what DoModal returns.
int RunModal(CDialog& dlg, const std::function<void(CDialogDriver&)>& fn);

// Collects every message box while it lives.
class CMessageCapture {
public:
    CMessageCapture();
    ~CMessageCapture();
    // The texts of the boxes, each of which must have come after the beep with the program's
    // caption.
    QStringList BeepedTexts() const;
    std::vector<CMessageBoxRecord> m_records;
};

// Answers every colour dialog with m_answer while it lives and records their initial colours.
class CColorAnswer {
public:
    explicit CColorAnswer(std::optional<COLORREF> answer);
    ~CColorAnswer();
    std::optional<COLORREF> m_answer;
    std::vector<COLORREF> m_initial;
};
