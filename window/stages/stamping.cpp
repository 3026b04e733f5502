#include "window/mainwindow.h"

#include "formats/sparseimage.h"
#include "formats/srecordsink.h"
#include "merge/imagestream.h"
#include "merge/layoutmerge.h"
#include "window/stages/mergeprogress.h"

#include <QFileInfo>

int MainWindow::writeTextOutput()
{
    const ImageFormat format = outputFormat;
    const quint64 base = firstDecoded ? firstDecoded->lowest() : 0;
    const qint64 length = QFileInfo(scratchPath).size();
    SinkOptions sink { base, firstStart };
    sink.uf2Family = inputUf2Family.value_or(0);
    // A .s19 or .s28 output takes the narrower records its name promises, if its addresses fit.
    sink.sRecordAddressBytes = sRecordAddressBytesOf(outputPath);
    const int bits = format == ImageFormat::SRecord ? 8 * sink.sRecordAddressBytes : 32;
    const quint64 highest = (quint64(1) << bits) - 1;
    if (base + quint64(length) - 1 > highest || (firstStart && firstStart->linear() > highest))
        return -2;
    MergeLayout layout;
    layout.images.append({ scratchPath, 0, length });
    // The scratch file's header block is still 0xFF, so the stamp comes out as for a raw output.
    const MergeOutcome outcome = mergeImages(layout, { outputPath, format, sink },
                                             mergeProgress->stage(MergeProgress::Writing));
    if (outcome.status == StreamStatus::Cancelled)
        return -1;
    return outcome.status == StreamStatus::Ok ? 0 : -2;
}

int MainWindow::stampAndWriteOutput()
{
    if (outputFormat != ImageFormat::Binary)
        return writeTextOutput();
    const Progress progress = mergeProgress->stage(MergeProgress::Writing);
    // The finished scratch file becomes the output where it can; else it is copied.
    StreamStatus status = moveStampedImage(scratchPath, outputPath, scratchCrc);
    if (status == StreamStatus::TargetUnwritable)
        status = writeStampedCopy(scratchPath, outputPath, scratchCrc, progress);
    if (status == StreamStatus::Cancelled)
        return -1;
    return status == StreamStatus::Ok ? 0 : -2;
}
