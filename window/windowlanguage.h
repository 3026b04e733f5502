#ifndef WINDOWLANGUAGE_H
#define WINDOWLANGUAGE_H

#include <QLibraryInfo>
#include <QTranslator>

class QLocale;

// The window's texts, and Qt's own in its dialogs, in the language of a locale the window has a
// catalogue for; every other locale keeps the English texts. The translators stay installed for
// the object's life, which must begin before the window is built: the form is translated once.
class WindowLanguage
{
public:
    explicit WindowLanguage(const QLocale &locale, const QString &qtCatalogues = qtCatalogueFolder());

    // Where Qt's own catalogues are: built in where the build embedded them (Windows, which has
    // no system copy), else the system's translations folder.
    static QString qtCatalogueFolder();

private:
    QTranslator own;
    QTranslator qt;
};

#endif
