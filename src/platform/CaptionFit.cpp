/*
 * Widens a message box by adding an invisible spacer to its grid layout, as wide as the caption in
 * the title bar font plus a fixed margin.
 */
#include "platform/CaptionFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// Room for the title bar's buttons and icon beside the caption.
constexpr int kTitleBarExtra = 160;

} // namespace

void FitCaption(QMessageBox* pBox) {
    auto* pLayout = qobject_cast<QGridLayout*>(pBox->layout());
    if (!pLayout)
        return;
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    const int nWidth =
        QFontMetrics(titleFont).horizontalAdvance(pBox->windowTitle()) + kTitleBarExtra;
    // A new row below the existing ones, spanning every column; its zero height adds width without
    // a visible line.
    pLayout->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                     pLayout->rowCount(), 0, 1, pLayout->columnCount());
}
