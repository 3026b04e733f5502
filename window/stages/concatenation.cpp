#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "io/filehelpers.h"
#include "io/platform.h"
#include "merge/addresslisting.h"
#include "merge/layoutmerge.h"
#include "merge/mergeplanner.h"
#include "window/stages/mergeprogress.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

int MainWindow::appendToScratch(MergeLayout layout)
{
    if (scratchPath.isEmpty())
        return -1;
    // A raw merge takes the working copy over as the start of the empty scratch file: the same
    // bytes, without copying them once more. They are still read for the checksum.
    const bool takenOver = isRawLayout(layout) && renameOver(firstCopyPath, scratchPath);
    if (takenOver) {
        layout.images[0].path = scratchPath;
        layout.images[0].wholeFile = false; // the scratch file grows past it
    }
    // Written at given offsets, which the kernel's copy needs (append mode would refuse it).
    QFile scratch(scratchPath);
    if (!scratch.open(takenOver ? QIODevice::ReadWrite
                                : QIODevice::WriteOnly | QIODevice::Truncate)) {
        showMessage(QStringLiteral("打开文件失败"));
        return -1;
    }
    // The working copy's header block is 0xFF already, and stays so until the stamp.
    const MergeOutcome outcome = writeIntoFile(layout, scratch, false,
                                               mergeProgress->stage(MergeProgress::Merging));
    scratchCrc = outcome.crc;
    StreamStatus status = outcome.status;
    if (status == StreamStatus::Ok)
        status = closeWritten(scratch);

    if (status == StreamStatus::SourceUnreadable || status == StreamStatus::ShortRead) {
        QMessageBox::critical(this, tr("Error"), tr("Read fail,please check the path!"));
        return -1;
    }
    if (status == StreamStatus::Cancelled)
        return -1;
    return status == StreamStatus::Ok ? 0 : -2;
}

int MainWindow::buildMergedScratch()
{
    mergeProgress->hide();
    if (chooseOutput() == -1)
        return -1;

    // The layout as planned, the working copy in the first image's place.
    MergeLayout layout = plan->layout;
    layout.images[0] = { firstCopyPath, 0, QFileInfo(firstCopyPath).size() };

    const int status = appendToScratch(layout);
    if (status != 0)
        return status;

    layout.images[0].path = firstBinPath;
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        ui->textEdit->append(addressLine(image.start, image.size) + image.path);
        (i == 0 ? ui->lineEdit_1_size : ui->lineEdit_2_size)->setText(QString::number(image.size));
    }
    addressText = addressListing(layout.images);
    return 0;
}
