#include "mainwindow.h"

#include "filehelpers.h"
#include "imagestream.h"

void MainWindow::makeFirstCopy(const QString &sourcePath)
{
    const qint32 size = fileSizeOf(sourcePath);
    firstCopyPath = workDir + QStringLiteral("/temp/temp") + fileNameOf(sourcePath);
    removeFileIfPresent(firstCopyPath);
    // An empty or missing image gives no copy; the concatenation then reports it as unreadable.
    if (size == 0)
        return;
    copyWithClearedHeader(sourcePath, firstCopyPath);
}
