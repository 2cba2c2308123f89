// The name a step of the edit history shows in アンドゥ's and やり直し's prompts and messages.
#pragma once

#include "settings/EditHistory.h"

#include <QString>

// The name the step was given, or that of what it changed ("氏名1 の移動").
QString EditStepName(const CEditHistory::CStep& step);
