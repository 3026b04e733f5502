#include "window/applicationfont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

void installApplicationFont()
{
    // WenQuanYi Micro Hei is drawn on nearly the same metrics as Microsoft YaHei and holds both
    // Latin and Chinese glyphs, so the form's texts keep their width and render in one face.
    const QString family = QStringLiteral("Microsoft YaHei");
    if (!QFontDatabase().hasFamily(family))
        QFont::insertSubstitution(family, QStringLiteral("WenQuanYi Micro Hei"));
    QFont font = QApplication::font();
    font.setPointSize(12);
    font.setFamily(family);
    QApplication::setFont(font);
}
