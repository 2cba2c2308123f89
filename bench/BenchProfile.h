// A full profile for benchmarks: titles with every item and line filled.
#pragma once

#include <QByteArray>
#include <QString>

// Writes a profile of nTitles titles ("T0" current, "T1" second) with every item, font and line
// of each title set, on a sheet of nColumns × nLines cards, nMaxPage pages.
bool WriteBenchProfile(const QString& strPath, int nTitles, int nColumns = 2, int nLines = 4,
                       int nMaxPage = 1);
