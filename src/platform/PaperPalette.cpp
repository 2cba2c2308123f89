/*
 * Changes a copy of the widget's palette and sets it back, so roles not named here keep their
 * values. All three colour groups are covered, since otherwise the paper would change colour when
 * its window loses focus or is disabled.
 */
#include "platform/PaperPalette.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

void SetPaperPalette(QWidget* pWidget) {
    QPalette pal = pWidget->palette();
    for (const QPalette::ColorGroup eGroup :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(eGroup, QPalette::Base, Qt::white);
        pal.setColor(eGroup, QPalette::Window, Qt::white);
        const QColor colorInk = eGroup == QPalette::Disabled ? QColor(128, 128, 128) : Qt::black;
        pal.setColor(eGroup, QPalette::Text, colorInk);
        pal.setColor(eGroup, QPalette::WindowText, colorInk);
        pal.setColor(eGroup, QPalette::Link, QColor(0, 0, 238));
        pal.setColor(eGroup, QPalette::LinkVisited, QColor(85, 26, 139));
    }
    pWidget->setPalette(pal);
}
