/*
 * Encodes a text with libqrencode and copies the symbol into a module grid with a light border
 * around it. The size limits per level are checked first, so a text that is too long is refused
 * before the library is called.
 */
#include "view/QrCode.h"

#include "settings/CodeContent.h"

#include <qrencode.h>

#include <cerrno>

namespace {

QRecLevel ToQrLevel(ECodeLevel eLevel) {
    switch (eLevel) {
    case ECodeLevel::L:
        return QR_ECLEVEL_L;
    case ECodeLevel::Q:
        return QR_ECLEVEL_Q;
    case ECodeLevel::H:
        return QR_ECLEVEL_H;
    case ECodeLevel::M:
        break;
    }
    return QR_ECLEVEL_M;
}

} // namespace

EQrResult CQrCode::Encode(const QString& strText, ECodeLevel eLevel, CModuleGrid* pGrid) {
    const QByteArray utf8 = strText.toUtf8();
    if (utf8.isEmpty())
        return EQrResult::Empty;
    if (utf8.size() > MaxBytes(eLevel))
        return EQrResult::TooLong;
    // The library reports failure by a null pointer and errno; clearing it first keeps an older
    // ERANGE from passing for this call's.
    errno = 0;
    QRcode* pCode = QRcode_encodeData(int(utf8.size()),
                                      reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                                      ToQrLevel(eLevel));
    if (!pCode)
        return errno == ERANGE ? EQrResult::TooLong : EQrResult::Failed;
    const int nWidth = pCode->width;
    // The border stands on both sides: 21 modules become 21 + 2 * 4 = 29.
    const int n = nWidth + 2 * kQuietZone;
    pGrid->nModules = n;
    // All modules start light, so the loops fill only the inner square and the border stays 0.
    pGrid->cells.assign(size_t(n) * size_t(n), 0);
    for (int r = 0; r < nWidth; ++r) {
        for (int c = 0; c < nWidth; ++c) {
            // The lowest bit of each byte is the module's colour.
            pGrid->cells[size_t(r + kQuietZone) * size_t(n) + size_t(c + kQuietZone)] =
                pCode->data[size_t(r) * size_t(nWidth) + size_t(c)] & 1;
        }
    }
    QRcode_free(pCode);
    pGrid->strKind = QStringLiteral("qr");
    pGrid->strLevel = CodeLevelName(eLevel);
    pGrid->strText = strText;
    return EQrResult::Ok;
}

int CQrCode::MaxBytes(ECodeLevel eLevel) {
    // Version 40 in byte mode.
    switch (eLevel) {
    case ECodeLevel::L:
        return 2953;
    case ECodeLevel::Q:
        return 1663;
    case ECodeLevel::H:
        return 1273;
    case ECodeLevel::M:
        break;
    }
    return 2331;
}

double CQrCode::ModuleMillimetres(int nSize, int nModules) {
    if (nModules <= 0)
        return 0;
    // A unit is 0.254 mm: 100 units over 29 modules give 25.4 / 29, about 0.88 mm.
    return double(nSize) * 0.254 / nModules;
}
