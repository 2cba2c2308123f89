// A message box as wide as its caption needs: Qt sizes it to its text alone, and a window
// manager then cuts a long caption short.
#pragma once

class QMessageBox;

void FitCaption(QMessageBox* pBox);
