// A square grid of dark and light modules, a QR code's with its quiet zone, as a device context
// draws it: each module an exact square. The trace records the grid by what it encodes.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct CModuleGrid {
    // Modules along a side, the quiet zone included.
    int nModules = 0;
    // Row by row from the top; nonzero: dark.
    std::vector<std::uint8_t> cells;
    // What the grid is ("qr"), its error-correction level and the text it encodes.
    QString strKind;
    QString strLevel;
    QString strText;

    bool IsDark(int nRow, int nColumn) const {
        return cells[size_t(nRow) * size_t(nModules) + size_t(nColumn)] != 0;
    }
    bool operator==(const CModuleGrid&) const = default;
};
