#include "window/mainwindow.h"

#include "merge/imagestream.h"
#include "window/stages/mergeprogress.h"

int MainWindow::stampAndWriteOutput()
{
    const Progress progress = mergeProgress->stage(MergeProgress::Writing);
    // The finished scratch file becomes the output where it can; else it is copied.
    StreamStatus status = moveStampedImage(scratchPath, outputPath, scratchCrc);
    if (status == StreamStatus::TargetUnwritable)
        status = writeStampedCopy(scratchPath, outputPath, scratchCrc, progress);
    if (status == StreamStatus::Cancelled)
        return -1;
    return status == StreamStatus::Ok ? 0 : -2;
}
