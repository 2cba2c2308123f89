/*
 * Turns a stored number into the unit that reads typed lengths, and typed lengths into millimetre
 * text. The caller passes the unit in, so all the lengths of one note are read by the same unit.
 */
#include "dialogs/LengthMode.h"

#include "platform/WinApp.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"

CLengthUnit CurrentLengthUnit() {
    CWinApp* pApp = AfxGetApp();
    // Just a stored 1 turns the mode on; a missing key reads as 0.
    return CLengthUnit(pApp && pApp->GetProfileInt(kSettingsSection, kCentiModeKey, 0) == 1);
}

bool SetCentiMode(bool bCenti) {
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->WriteProfileInt(kSettingsSection, kCentiModeKey, bCenti ? 1 : 0);
}

QString MillimetreText(const CLengthUnit& unit, const QString& strTyped, bool* pbRounded) {
    int nStored = 0;
    bool bExact = true;
    const bool bRead = unit.Read(strTyped, &nStored, &bExact) == CLengthUnit::ERead::Ok;
    if (pbRounded)
        *pbRounded = bRead && !bExact;
    if (!bRead)
        return {};
    return LoadResString(bExact ? IDS_LENGTH_MM : IDS_LENGTH_MM_ROUNDED)
        .arg(CLengthUnit::Millimetres(nStored));
}

QString MillimetreNote(const CLengthUnit& unit, int nFormatId, const QStringList& typed) {
    QString strNote = LoadResString(nFormatId);
    bool bRounded = false;
    for (const QString& str : typed) {
        bool bThisRounded = false;
        const QString strMm = MillimetreText(unit, str, &bThisRounded);
        bRounded = bRounded || bThisRounded;
        // A one-text arg call fills the lowest place marker left, so the dash keeps a later length
        // from sliding into the place of an unread one.
        strNote = strNote.arg(strMm.isEmpty() ? QStringLiteral("-") : strMm);
    }
    if (bRounded)
        strNote += LoadResString(IDS_LENGTH_ROUNDED_NOTE);
    return strNote;
}
