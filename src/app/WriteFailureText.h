// A failed profile write in the user's words: the program's own text for each reason, the
// system's error text only for a reason it has no text for.
#pragma once

#include <QString>

struct CWriteFailure;

QString WriteFailureText(const CWriteFailure& failure);
