#include "window/applicationfont.h"
#include "window/mainwindow.h"
#include "window/windowlanguage.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Names the configuration directory, ~/.config/Quorvel, where bin_path.ini goes when the
    // program's own directory is not writable, and the cache, ~/.cache/Quorvel, whose temp/
    // holds the scratch files when the start directory has none.
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    installApplicationFont();
    // Before the window: its texts are translated once, as it is built.
    const WindowLanguage language(QLocale::system());
    MainWindow window;
    window.show();
    return app.exec();
}
