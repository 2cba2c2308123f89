#include "dialogs/PictureDlg.h"

#include "dialogs/LengthMode.h"
#include "gdi/Picture.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/DesignReader.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <cstring>

using namespace ProfileKeys;

namespace {

// 16,777,216: a limit as people read it, the same in every locale.
QString Grouped(qint64 n) {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(n);
}

CPictureDlg::FileHook& TheFileHook() {
    static CPictureDlg::FileHook s_fn;
    return s_fn;
}

// A whole number as typed, or nothing.
std::optional<int> WholeNumber(const QString& str) {
    bool bOk = false;
    const int n = str.trimmed().toInt(&bOk);
    return bOk ? std::optional<int>(n) : std::nullopt;
}

QString PictureProblem(CPicture::EError eError, const QString& strFile) {
    switch (eError) {
    case CPicture::EError::None:
        break;
    case CPicture::EError::NotAPicture:
        return LoadResString(IDS_PICTURE_NOT_PICTURE).arg(strFile);
    case CPicture::EError::Truncated:
        return LoadResString(IDS_PICTURE_TRUNCATED).arg(strFile);
    case CPicture::EError::TooManyPixels:
        return LoadResString(IDS_PICTURE_TOO_MANY_PIXELS).arg(strFile, Grouped(kMaxPicturePixels));
    case CPicture::EError::OutsideReference:
        return LoadResString(IDS_PICTURE_OUTSIDE).arg(strFile);
    }
    return {};
}

} // namespace

void CPictureDlg::SetFileHook(FileHook fn) {
    TheFileHook() = std::move(fn);
}

CPictureDlg::CPictureDlg(CZarvokView* pView) : CDialog(IDD, pView), m_pView(pView) {}

std::optional<int> CPictureDlg::ReadLength(int nID) const {
    const QString str = GetDlgItemText(nID);
    if (!m_unit.IsCenti())
        return WholeNumber(str);
    int nStored = 0;
    if (m_unit.Read(str, &nStored) != CLengthUnit::ERead::Ok)
        return std::nullopt;
    return nStored;
}

void CPictureDlg::ShowLength(int nID, int nStored) {
    SetDlgItemText(nID, m_unit.Show(nStored));
}

bool CPictureDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_unit = CurrentLengthUnit();
    if (m_unit.IsCenti())
        SetDlgItemText(IDC_PICTURE_UNIT_NOTE, LoadResString(IDS_LENGTH_PICTURE_NOTE));
    m_strTitle = CurrentTitle();
    CProfileStore& profile = GetAppProfile();
    CDesignReader reader(profile);
    const CTitleDesign title = reader.ReadTitle(m_strTitle);
    m_nCardWidth = title.nWidth;
    m_nCardHeight = title.nHeight;
    const CPictureFolder folder(profile.GetFilePath());
    m_bSetting = true;
    for (int n = 1; n <= kPictureCount; ++n) {
        const CPictureDesign picture = reader.ReadPicture(m_strTitle, n);
        CSlot& slot = m_slots[size_t(n) - 1];
        slot.strSource = picture.strSource;
        slot.strShown = picture.strSource;
        slot.bHad = !picture.strSource.isEmpty();
        // The shape the ratio is kept to, from the folder's copy.
        QByteArray bytes;
        std::shared_ptr<const CPicture> pPicture;
        if (folder.Read(picture.strSource, &bytes) == CPictureFolder::EResult::Ok &&
            CPicture::Decode(bytes, QFileInfo(picture.strSource).suffix(), &pPicture) ==
                CPicture::EError::None)
            slot.sizeNatural = pPicture->GetNaturalSize();
        ShowLength(ControlId(n, IDC_X), picture.nX);
        ShowLength(ControlId(n, IDC_Y), picture.nY);
        ShowLength(ControlId(n, IDC_WIDTH), picture.nWidth);
        ShowLength(ControlId(n, IDC_HEIGHT), picture.nHeight);
        if (auto* pKeep = qobject_cast<QAbstractButton*>(GetDlgItem(ControlId(n, IDC_KEEP_RATIO))))
            pKeep->setChecked(true);
        if (auto* pOver = qobject_cast<QAbstractButton*>(GetDlgItem(ControlId(n, IDC_OVER))))
            pOver->setChecked(picture.bOver);
        ShowSlot(n);
        if (auto* pChoose = qobject_cast<QAbstractButton*>(GetDlgItem(ControlId(n, IDC_CHOOSE))))
            QObject::connect(pChoose, &QAbstractButton::clicked, pChoose,
                             [this, n] { OnChoose(n); });
        if (auto* pClear = qobject_cast<QAbstractButton*>(GetDlgItem(ControlId(n, IDC_CLEAR))))
            QObject::connect(pClear, &QAbstractButton::clicked, pClear, [this, n] { OnClear(n); });
        for (const int nControl : {int(IDC_X), int(IDC_Y), int(IDC_WIDTH), int(IDC_HEIGHT)}) {
            if (auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(ControlId(n, nControl))))
                QObject::connect(pEdit, &QLineEdit::textChanged, pEdit,
                                 [this, n, nControl] { OnEdit(n, nControl); });
        }
    }
    m_bSetting = false;
    // A picture that cannot be taken opens nothing: the box has said why.
    if (!m_bytesPasted.isEmpty() && !TakePasted())
        EndDialog(IDCANCEL);
    return true;
}

bool CPictureDlg::TakePasted() {
    for (int n = 1; n <= kPictureCount; ++n) {
        if (m_slots[size_t(n) - 1].strSource.isEmpty())
            return TakeBytes(n, m_bytesPasted, LoadResString(IDS_PICTURE_PASTED));
    }
    Fail(LoadResString(IDS_PICTURE_NO_FREE_SLOT).arg(kPictureCount));
    return false;
}

void CPictureDlg::ShowSlot(int nPicture) {
    const CSlot& slot = m_slots[size_t(nPicture) - 1];
    SetDlgItemText(ControlId(nPicture, IDC_NAME),
                   slot.strShown.isEmpty() ? LoadResString(IDS_PICTURE_NONE) : slot.strShown);
    ShowMillimetres(nPicture);
}

void CPictureDlg::ShowMillimetres(int nPicture) {
    if (m_unit.IsCenti()) {
        for (const int nControl : {int(IDC_X), int(IDC_Y), int(IDC_WIDTH), int(IDC_HEIGHT)})
            SetDlgItemText(ControlId(nPicture, nControl + 1),
                           MillimetreText(m_unit, GetDlgItemText(ControlId(nPicture, nControl))));
        // The note below tells of any rounding on the three.
        bool bRounded = false;
        for (int n = 1; n <= kPictureCount; ++n) {
            for (const int nControl : {int(IDC_X), int(IDC_Y), int(IDC_WIDTH), int(IDC_HEIGHT)}) {
                bool bThisRounded = false;
                MillimetreText(m_unit, GetDlgItemText(ControlId(n, nControl)), &bThisRounded);
                bRounded = bRounded || bThisRounded;
            }
        }
        SetDlgItemText(IDC_PICTURE_UNIT_NOTE,
                       LoadResString(IDS_LENGTH_PICTURE_NOTE) +
                           (bRounded ? QLatin1Char('\n') + LoadResString(IDS_LENGTH_ROUNDED_NOTE)
                                     : QString()));
        return;
    }
    for (const int nControl : {int(IDC_X), int(IDC_Y), int(IDC_WIDTH), int(IDC_HEIGHT)}) {
        const std::optional<int> n = WholeNumber(GetDlgItemText(ControlId(nPicture, nControl)));
        SetDlgItemText(ControlId(nPicture, nControl + 1),
                       n ? LoadResString(IDS_PICTURE_MM).arg(QString::number(*n * 0.254, 'f', 1))
                         : QString());
    }
}

void CPictureDlg::OnEdit(int nPicture, int nControl) {
    if (m_bSetting)
        return;
    const CSlot& slot = m_slots[size_t(nPicture) - 1];
    const auto* pKeep =
        qobject_cast<QAbstractButton*>(GetDlgItem(ControlId(nPicture, IDC_KEEP_RATIO)));
    const bool bSize = nControl == IDC_WIDTH || nControl == IDC_HEIGHT;
    if (bSize && pKeep && pKeep->isChecked() && !slot.sizeNatural.isEmpty()) {
        const std::optional<int> n = ReadLength(ControlId(nPicture, nControl));
        if (n && *n > 0) {
            // The other side follows, rounded to the nearest unit.
            const bool bWidth = nControl == IDC_WIDTH;
            const double dRatio = bWidth ? slot.sizeNatural.height() / slot.sizeNatural.width()
                                         : slot.sizeNatural.width() / slot.sizeNatural.height();
            const int nOther = int(std::max(1.0, std::round(*n * dRatio)));
            m_bSetting = true;
            ShowLength(ControlId(nPicture, bWidth ? IDC_HEIGHT : IDC_WIDTH), nOther);
            m_bSetting = false;
        }
    }
    ShowMillimetres(nPicture);
}

void CPictureDlg::Fail(const QString& strMessage) {
    CMessageBox::Show(GetSafeHwnd(), strMessage, CMessageBox::NoBeep);
}

void CPictureDlg::OnChoose(int nPicture) {
    std::optional<QString> path;
    if (const FileHook& fn = TheFileHook()) {
        path = fn();
    } else {
        const QString strPath =
            QFileDialog::getOpenFileName(GetSafeHwnd(), LoadResString(IDS_PICTURE_CHOOSE), {},
                                         LoadResString(IDS_PICTURE_FILTER));
        if (!strPath.isEmpty())
            path = strPath;
    }
    if (path && !path->isEmpty())
        TakeFile(nPicture, *path);
}

bool CPictureDlg::TakeFile(int nPicture, const QString& strPath) {
    const QFileInfo info(strPath);
    const QString strFile = info.fileName();
    // Its size before a byte is read: a device or a huge file is never taken in.
    if (!info.isFile()) {
        Fail(LoadResString(IDS_PICTURE_NOT_PICTURE).arg(strFile));
        return false;
    }
    if (info.size() > kMaxPictureBytes) {
        Fail(strFile + QLatin1String(": ") +
             LoadResString(IDS_PICTURE_TOO_LARGE).arg(Grouped(kMaxPictureBytes)));
        return false;
    }
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(LoadResString(IDS_PICTURE_UNREADABLE_FILE).arg(strFile, file.errorString()));
        return false;
    }
    return TakeBytes(nPicture, file.read(kMaxPictureBytes + 1), strFile);
}

bool CPictureDlg::TakeBytes(int nPicture, const QByteArray& bytes, const QString& strFile) {
    if (bytes.size() > kMaxPictureBytes) {
        Fail(strFile + QLatin1String(": ") +
             LoadResString(IDS_PICTURE_TOO_LARGE).arg(Grouped(kMaxPictureBytes)));
        return false;
    }
    std::shared_ptr<const CPicture> pPicture;
    const CPicture::EError eError = CPicture::Decode(bytes, {}, &pPicture);
    if (eError != CPicture::EError::None) {
        Fail(PictureProblem(eError, strFile));
        return false;
    }
    CSlot& slot = m_slots[size_t(nPicture) - 1];
    slot.bytesNew = bytes;
    slot.strTypeNew = CPicture::TypeOf(bytes);
    slot.strSource = CPictureFolder::NameFor(bytes, slot.strTypeNew);
    slot.strShown = strFile;
    slot.sizeNatural = pPicture->GetNaturalSize();
    // A new picture starts at its own shape, a third of the card wide or as tall as fits.
    const std::optional<int> nWidthNow = ReadLength(ControlId(nPicture, IDC_WIDTH));
    int nWidth = nWidthNow && *nWidthNow > 0 ? *nWidthNow : std::max(1, m_nCardWidth / 3);
    const double dRatio = slot.sizeNatural.height() / slot.sizeNatural.width();
    int nHeight = int(std::max(1.0, std::round(nWidth * dRatio)));
    if (nHeight > m_nCardHeight) {
        nHeight = std::max(1, m_nCardHeight / 2);
        nWidth = int(std::max(1.0, std::round(nHeight / dRatio)));
    }
    m_bSetting = true;
    ShowLength(ControlId(nPicture, IDC_WIDTH), nWidth);
    ShowLength(ControlId(nPicture, IDC_HEIGHT), nHeight);
    m_bSetting = false;
    ShowSlot(nPicture);
    return true;
}

void CPictureDlg::OnClear(int nPicture) {
    CSlot& slot = m_slots[size_t(nPicture) - 1];
    slot.strSource.clear();
    slot.strShown.clear();
    slot.bytesNew.clear();
    slot.sizeNatural = {};
    ShowSlot(nPicture);
}

void CPictureDlg::OnOK() {
    struct CBox {
        int nX, nY, nWidth, nHeight;
    };
    std::array<CBox, 3> boxes{};
    // Every box first: nothing is written unless all of them fit.
    for (int n = 1; n <= kPictureCount; ++n) {
        const CSlot& slot = m_slots[size_t(n) - 1];
        if (slot.strSource.isEmpty())
            continue;
        const std::optional<int> nX = ReadLength(ControlId(n, IDC_X));
        const std::optional<int> nY = ReadLength(ControlId(n, IDC_Y));
        const std::optional<int> nWidth = ReadLength(ControlId(n, IDC_WIDTH));
        const std::optional<int> nHeight = ReadLength(ControlId(n, IDC_HEIGHT));
        if (!nX || !nY || !nWidth || !nHeight || *nWidth < 1 || *nHeight < 1) {
            Fail(LoadResString(IDS_PICTURE_NO_SIZE).arg(n));
            return;
        }
        if (*nX < 0 || *nY < 0 || qint64(*nX) + *nWidth > m_nCardWidth ||
            qint64(*nY) + *nHeight > m_nCardHeight) {
            Fail(LoadResString(IDS_PICTURE_OFF_CARD)
                     .arg(QString::number(n), m_unit.Show(m_nCardWidth),
                          m_unit.Show(m_nCardHeight)));
            return;
        }
        boxes[size_t(n) - 1] = {*nX, *nY, *nWidth, *nHeight};
    }
    CProfileStore& profile = GetAppProfile();
    const CPictureFolder folder(profile.GetFilePath());
    for (CSlot& slot : m_slots) {
        if (slot.bytesNew.isEmpty() || slot.strSource.isEmpty())
            continue;
        QString strName;
        int nErrno = 0;
        const CPictureFolder::EResult eResult =
            folder.Add(slot.bytesNew, slot.strTypeNew, &strName, &nErrno);
        if (eResult != CPictureFolder::EResult::Ok) {
            const QString strWhy = eResult == CPictureFolder::EResult::SystemError
                                       ? QString::fromLocal8Bit(std::strerror(nErrno))
                                       : LoadResString(IDS_PICTURE_NOT_A_FILE);
            Fail(LoadResString(IDS_PICTURE_COPY_FAILED)
                     .arg(QFile::decodeName(folder.GetPath()), strWhy));
            return;
        }
        slot.strSource = strName;
        slot.bytesNew.clear();
    }
    std::vector<std::pair<QString, QString>> entries;
    for (int n = 1; n <= kPictureCount; ++n) {
        const CSlot& slot = m_slots[size_t(n) - 1];
        if (slot.strSource.isEmpty()) {
            // A title that never had the picture keeps its section as it was.
            if (slot.bHad)
                entries.emplace_back(kPictureFileKey.ForPicture(n), QString());
            continue;
        }
        const CBox& box = boxes[size_t(n) - 1];
        const auto* pOver = qobject_cast<QAbstractButton*>(GetDlgItem(ControlId(n, IDC_OVER)));
        entries.emplace_back(kPictureFileKey.ForPicture(n), slot.strSource);
        entries.emplace_back(kPictureXKey.ForPicture(n), QString::number(box.nX));
        entries.emplace_back(kPictureYKey.ForPicture(n), QString::number(box.nY));
        entries.emplace_back(kPictureWidthKey.ForPicture(n), QString::number(box.nWidth));
        entries.emplace_back(kPictureHeightKey.ForPicture(n), QString::number(box.nHeight));
        entries.emplace_back(kPictureOverKey.ForPicture(n), pOver && pOver->isChecked()
                                                                ? QStringLiteral("1")
                                                                : QStringLiteral("0"));
    }
    if (!entries.empty() && !profile.WriteProfileStrings(m_strTitle, entries)) {
        Fail(LoadResString(IDS_PROFILE_WRITE_FAILED).arg(profile.GetLastError()));
        return;
    }
    if (m_pView)
        m_pView->UpdateAllViews();
    CDialog::OnOK();
}

int RunPicturePaste(CZarvokView* pView, const QByteArray& bytes) {
    CPictureDlg dlg(pView);
    dlg.SetPastedPicture(bytes);
    return dlg.DoModal();
}
