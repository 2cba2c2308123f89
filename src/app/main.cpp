// Zarvok: the business-card designer.
#include "app/ZarvokApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CZarvokApp theApp;
    return theApp.Run();
}
