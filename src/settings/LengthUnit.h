// Lengths as the dialogs show and take them: in hundredths of an inch, the profile's own unit,
// or in ｾﾝﾁﾓｰﾄﾞ in hundredths of a centimetre, each typed value stored as the nearest hundredth
// of an inch. What is stored is the same whichever unit typed it, so a profile draws alike.
#pragma once

#include <QString>
#include <QtGlobal>

// ｾﾝﾁﾓｰﾄﾞ is the program's own setting "Settings"/"CentiMode" (1 on; 0 or missing off), read and
// written through the application object. It never touches a title's "UnitMode", which stays
// "1" for every reader of the file.
inline const QString kSettingsSection = QStringLiteral("Settings");
inline const QString kCentiModeKey = QStringLiteral("CentiMode");

class CLengthUnit {
public:
    enum class ERead { Ok, Empty, NotANumber, TooLarge };

    // The most a stored length may be: the profile's numbers read as 16-bit.
    static constexpr int kMaxStored = 32767;

    explicit CLengthUnit(bool bCenti = false) : m_bCenti(bCenti) {}
    bool IsCenti() const { return m_bCenti; }

    // strTyped in this unit: blanks around it, one sign and ASCII or full-width digits, nothing
    // else. *pnStored the nearest stored length (a negative one at most -1), *pbExact whether it
    // shows again as typed.
    ERead Read(const QString& strTyped, int* pnStored, bool* pbExact = nullptr) const;
    // Still being typed: nothing but blanks, or a sign alone.
    static bool IsUnfinished(const QString& strTyped);
    // The stored length nStored as this unit shows it: the nearest whole number.
    QString Show(int nStored) const;
    qint64 ToShown(int nStored) const;
    // Texts between the units: what strTyped stores as (its number), and how a stored text
    // shows in this unit. Inches hand the text on as it is, as does a text that does not read.
    QString StoredText(const QString& strTyped) const;
    QString ShownText(const QString& strStored) const;
    // A number in this unit as the nearest stored length (saturating at the int range).
    int ToStored(qint64 nShown) const;

    // Hundredths of a centimetre and hundredths of an inch, each to the nearest; never a tie
    // from centimetres, halves away from zero from inches.
    static qint64 CentiToStored(qint64 nCenti);
    static qint64 StoredToCenti(qint64 nStored);
    // The millimetres of a stored length to two places: 358 → "90.93".
    static QString Millimetres(int nStored);

private:
    bool m_bCenti;
};
