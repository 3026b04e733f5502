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
    if (status == StreamStatus::Cancelled)
        return -1;
    // A failed read leaves no copy, which the concatenation reports as unreadable.
    return status == StreamStatus::ShortWrite || status == StreamStatus::TargetUnwritable ? -2 : 0;
}
