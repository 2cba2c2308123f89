// Why a file cannot be opened as a profile, or that it opens read-only, in the program's words.
#pragma once

#include "settings/ProfileCopy.h"
#include "settings/ProfileFileCheck.h"

#include <QString>

// The message for a check that did not come out Ok; strPath names the file.
QString ProfileCheckText(const CProfileFileCheck::CResult& result, const QString& strPath);
// The message for a copy (名前を付けて保存, 新規作成) that was refused or failed.
QString ProfileCopyText(const CProfileCopy::CResult& result, const QString& strPath);
