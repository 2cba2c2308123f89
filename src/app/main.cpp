// Zarvok: the card sheet in a main window.
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The command line is not used.

    GetAppProfile().SetWriteFailureHandler([](const QString& strReason) {
        QMessageBox::warning(nullptr, QStringLiteral("名刺印刷ソフトZarvok"),
                             QStringLiteral("設定ファイルに書き込めません。\n%1").arg(strReason));
    });

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Zarvok - 名刺印刷ソフト Zarvok"));
    auto* pView = new CZarvokView(&frame);
    frame.setCentralWidget(pView);
    pView->OnInitialUpdate();
    frame.resize(900, 700);
    frame.show();
    return app.exec();
}
