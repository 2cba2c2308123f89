// The document: it holds no data. Everything the program shows lives in the profile file, so
// there is nothing to load, save or mark modified.
#pragma once

#include "platform/Document.h"

class CZarvokDoc : public CDocument {};
