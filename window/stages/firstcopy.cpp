#include "window/mainwindow.h"

#include "io/filehelpers.h"
#include "io/scratchdirectory.h"
#include "merge/mergeplanner.h"
#include "merge/layoutmerge.h"
#include "window/stages/mergeprogress.h"

#include <QFile>

int MainWindow::makeFirstCopy(const QString &sourcePath)
{
    const qint32 size = fileSizeOf(sourcePath);
    firstCopyPath = scratchDir->path() + QStringLiteral("/temp") + fileNameOf(sourcePath);
    removeFileIfPresent(firstCopyPath);
    // An empty or missing image gives no copy; the concatenation then reports it as unreadable.
    if (size == 0)
        return 0;
    // The image alone, as the merge was planned, its header block left as 0xFF for the stamp.
    MergeLayout layout;
    layout.images.append(plan->layout.images.first());
    QFile copy(firstCopyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -2;
    StreamStatus status = writeIntoFile(layout, copy, false,
                                        mergeProgress->stage(MergeProgress::Copying))
                                  .status;
    if (status == StreamStatus::Ok)
        status = closeWritten(copy);
    if (status != StreamStatus::Ok)
        copy.remove();
    if (status == StreamStatus::Cancelled)
        return -1;
    // A failed read leaves no copy, which the concatenation reports as unreadable.
    return status == StreamStatus::ShortWrite || status == StreamStatus::TargetUnwritable ? -2 : 0;
}
