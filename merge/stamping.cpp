#include "mainwindow.h"

#include "imagestream.h"
#include "mergeprogress.h"

int MainWindow::stampAndWriteOutput()
{
    const StreamStatus status = writeStampedCopy(scratchPath, outputPath, scratchCrc,
                                                 mergeProgress->stage(MergeProgress::Writing));
    if (status == StreamStatus::Cancelled)
        return -1;
    return status == StreamStatus::Ok ? 0 : -2;
}
