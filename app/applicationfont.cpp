/*
 * Changes only size and family of the current application font, keeping its other attributes.
 */
#include "applicationfont.h"

#include <QApplication>
#include <QFont>

void installApplicationFont()
{
    QFont font = QApplication::font();
    font.setPointSize(12);
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    QApplication::setFont(font);
}
