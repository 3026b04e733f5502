#include "window/mainwindow.h"

#include "io/filehelpers.h"
#include "io/scratchdirectory.h"
#include "merge/imagestream.h"
#include "window/stages/mergeprogress.h"

int MainWindow::makeFirstCopy(const QString &sourcePath)
{
    const qint32 size = fileSizeOf(sourcePath);
    firstCopyPath = scratchDir->path() + QStringLiteral("/temp") + fileNameOf(sourcePath);
    removeFileIfPresent(firstCopyPath);
    // An empty or missing image gives no copy; the concatenation then reports it as unreadable.
    if (size == 0)
        return 0;
    const Progress progress = mergeProgress->stage(MergeProgress::Copying);
    const StreamStatus status = firstDecoded
            ? copyDecodedWithClearedHeader(firstDecoded, firstCopyPath, progress)
            : copyWithClearedHeader(sourcePath, firstCopyPath, progress);
    return status == StreamStatus::Cancelled ? -1 : 0;
}
