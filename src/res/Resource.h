// The program's resources, kept as data files under res/data and built into the program.
#pragma once

#include <QByteArray>
#include <QString>

// String table entry nId; empty when there is none. The table is the union of the JSON files
// under res/data/strings/ ({"57344": "text", ...}).
QString LoadResString(int nId);
bool HasResString(int nId);

// A data file by its path below res/data, such as "dialogs/105.json"; empty when missing.
QByteArray LoadResData(const QString& strPath);
