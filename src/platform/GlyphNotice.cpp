/*
 * Gathers the clusters of a text that cannot be printed, leaves out those m_setNamed already
 * holds, and reports the rest in a single message box.
 */
#include "platform/GlyphNotice.h"

#include "gdi/GlyphCoverage.h"
#include "platform/FrameworkIds.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QStringList>

void CGlyphNotice::Check(QWidget* pOwner, const QString& str) {
    QStringList names;
    for (const QString& strCluster : GlyphCoverage::UnprintableClusters(str)) {
        if (m_setNamed.contains(strCluster))
            continue;
        // Recorded at once, so a cluster that comes up again in a later call is not listed twice.
        m_setNamed.insert(strCluster);
        names.append(LoadResString(IDS_GLYPH_NAME)
                         .arg(strCluster, GlyphCoverage::CodePointNames(strCluster)));
    }
    if (names.isEmpty())
        return;
    const QString strText = names.size() == 1
                                ? LoadResString(IDS_GLYPH_MISSING).arg(names.first())
                                : LoadResString(IDS_GLYPHS_MISSING)
                                      .arg(names.join(LoadResString(IDS_GLYPH_LIST_SEPARATOR)));
    CMessageBox::Show(pOwner, strText, CMessageBox::NoBeep);
}
