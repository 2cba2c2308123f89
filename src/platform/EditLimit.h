// What a single-line edit control lets the user bring in, however it arrives (keys, input
// method, paste, drop): the first line of it, and, when the edit has a limit, as much of that as
// fits, with the default beep when some of it is cut.
#pragma once

#include <QString>
#include <QValidator>
#include <functional>

class QLineEdit;

// The length of a whole text in the unit of an edit's limit.
using EditLengthFn = std::function<int(const QString&)>;

struct CEditCut {
    QString strText;        // the edit's text once the insertion is cut
    int nCaret = 0;         // just after what was kept of the insertion
    bool bLimitCut = false; // the limit, not a line break, cut some of the insertion
};

// The edit that turned strOld into strNew, with the caret at nCaret (the end of the insertion),
// cut to its first line and to nMaxLength as fnLength measures the whole text (UTF-16 units
// when fnLength is empty; no limit when nMaxLength is 0 or less). What was there before is kept
// as it was, even beyond the limit.
CEditCut CutEditInsertion(const QString& strOld, const QString& strNew, int nCaret, int nMaxLength,
                          const EditLengthFn& fnLength);

// Set on every edit a dialog creates.
class CEditLimit : public QValidator {
public:
    explicit CEditLimit(QLineEdit* pEdit);

    void SetLimit(int nMaxLength, EditLengthFn fnLength);

    State validate(QString& str, int& nPos) const override;

private:
    QLineEdit* m_pEdit;
    int m_nMaxLength = 0;
    EditLengthFn m_fnLength;
    mutable QString m_strAccepted; // the text before the change being validated
};
