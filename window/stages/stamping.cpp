#include "window/mainwindow.h"

#include "merge/imagestream.h"
#include "merge/mergeplanner.h"
#include "window/stages/mergeprogress.h"

#include <QFileInfo>

// The scratch file's header block is still 0xFF, so the stamp comes out as for a raw output.
int MainWindow::writeOutputImage()
{
    MergeLayout layout;
    layout.images.append({ scratchPath, 0, QFileInfo(scratchPath).size() });
    const MergeOutcome outcome
            = mergeImages(layout, plan->output, mergeProgress->stage(MergeProgress::Writing));
    if (outcome.status == StreamStatus::Cancelled)
        return -1;
    return outcome.status == StreamStatus::Ok ? 0 : -2;
}

int MainWindow::stampAndWriteOutput()
{
    if (formatInfo(plan->output.format).makeSink)
        return writeOutputImage();
    // The finished scratch file becomes the output where it can; else it is copied, stamped.
    const StreamStatus status = moveStampedImage(scratchPath, outputPath, scratchCrc);
    return status == StreamStatus::TargetUnwritable ? writeOutputImage()
                                                     : status == StreamStatus::Ok ? 0 : -2;
}
