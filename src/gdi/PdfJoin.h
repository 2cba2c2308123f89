// PDF files that Qt's engine wrote, each a part of one job drawn on a thread of its own, joined
// into the job's one file: every object of every part renumbered, one catalog and one page tree,
// the first part's document information, and the pages dealt out as the parts were: page i of
// the job is page i / n of part i % n.
#pragma once

#include <QIODevice>
#include <QString>
#include <vector>

// Writes the joined file to pOut. The parts are read, not changed; a part may have no pages
// (nullptr or an empty device stands for it) only when no part after it has any. False, with
// the reason, when a part is not a file that Qt writes or the pages do not deal out evenly.
bool JoinPdfParts(const std::vector<QIODevice*>& parts, QIODevice* pOut, QString* pError);
