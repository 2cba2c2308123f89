#include "platform/EditLimit.h"

#include "platform/MessageBox.h"

#include <QLineEdit>
#include <vector>

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

} // namespace

CEditCut CutEditInsertion(const QString& strOld, const QString& strNew, int nCaret, int nMaxLength,
                          const EditLengthFn& fnLength) {
    const QString& strN = strNew;
    const QString& strO = strOld;
    // The text after the caret is what stayed after the insertion; if it is not (a drop moves
    // the caret elsewhere), the insertion is what differs from the old text.
    qsizetype nEnd = qBound(qsizetype(0), qsizetype(nCaret), strN.size());
    qsizetype nTail = strN.size() - nEnd;
    if (nTail > strO.size() || !strO.endsWith(QStringView(strN).right(nTail))) {
        nTail = 0;
        while (nTail < qMin(strN.size(), strO.size()) &&
               strN[strN.size() - 1 - nTail] == strO[strO.size() - 1 - nTail])
            ++nTail;
        nEnd = strN.size() - nTail;
    }
    qsizetype nStart = 0;
    while (nStart < nEnd && nStart < strO.size() - nTail && strN[nStart] == strO[nStart])
        ++nStart;
    // Never between the halves of a surrogate pair.
    if (nStart > 0 && nStart < strN.size() && strN[nStart - 1].isHighSurrogate() &&
        strN[nStart].isLowSurrogate())
        --nStart;
    if (nEnd > 0 && nEnd < strN.size() && strN[nEnd - 1].isHighSurrogate() &&
        strN[nEnd].isLowSurrogate())
        ++nEnd;
    CEditCut cut{strN, nCaret, false};
    if (nEnd <= nStart)
        return cut; // a deletion, which always fits

    const QString strHead = strN.left(nStart);
    const QString strTail = strN.mid(nEnd);
    QString strLine = strN.mid(nStart, nEnd - nStart);
    for (qsizetype i = 0; i < strLine.size(); ++i) {
        if (IsLineBreak(strLine[i])) {
            strLine.truncate(i);
            break;
        }
    }
    const auto fits = [&](qsizetype nKeep) {
        const QString str = strHead + strLine.left(nKeep) + strTail;
        return (fnLength ? fnLength(str) : int(str.size())) <= nMaxLength;
    };
    if (nMaxLength > 0 && !strLine.isEmpty()) {
        if (!fits(strLine.size())) {
            // The longest part that fits, cut between characters: the length grows with it.
            std::vector<qsizetype> cuts;
            for (qsizetype i = 0; i <= strLine.size(); ++i) {
                if (i == 0 || i == strLine.size() || !strLine[i].isLowSurrogate() ||
                    !strLine[i - 1].isHighSurrogate())
                    cuts.push_back(i);
            }
            size_t nLo = 0;
            size_t nHi = cuts.size() - 1; // cuts[nHi] does not fit
            while (nHi - nLo > 1) {
                const size_t nMid = (nLo + nHi) / 2;
                if (fits(cuts[nMid]))
                    nLo = nMid;
                else
                    nHi = nMid;
            }
            strLine.truncate(cuts[nLo]);
            cut.bLimitCut = true;
        }
    }
    cut.strText = strHead + strLine + strTail;
    cut.nCaret = int(strHead.size() + strLine.size());
    return cut;
}

CEditLimit::CEditLimit(QLineEdit* pEdit)
    : QValidator(pEdit), m_pEdit(pEdit), m_strAccepted(pEdit->text()) {
    // Whatever changed the text, the next change is measured from what it shows.
    connect(pEdit, &QLineEdit::textChanged, this,
            [this](const QString& str) { m_strAccepted = str; });
}

void CEditLimit::SetLimit(int nMaxLength, EditLengthFn fnLength) {
    m_nMaxLength = nMaxLength;
    m_fnLength = std::move(fnLength);
}

QValidator::State CEditLimit::validate(QString& str, int& nPos) const {
    // Text the program sets (setText, as data exchange does) is its own value and stays as it
    // is: setText leaves the edit unmodified, while every edit of the user marks it modified.
    if (m_pEdit->isModified() && str != m_strAccepted) {
        const CEditCut cut = CutEditInsertion(m_strAccepted, str, nPos, m_nMaxLength, m_fnLength);
        if (cut.bLimitCut)
            CMessageBox::MessageBeep();
        str = cut.strText;
        nPos = cut.nCaret;
    }
    m_strAccepted = str;
    return Acceptable;
}
