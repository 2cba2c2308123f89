// White paper with black ink, whatever the desktop's colour scheme: for what shows a page, the
// card sheet the profile colours and the guide whose styles are chosen for white paper.
#pragma once

class QWidget;

// Paper and ink roles of pWidget's palette (its background, text and links); the rest, such
// as the selection, stays the desktop's. Roles set here outlast a later application palette.
void SetPaperPalette(QWidget* pWidget);
