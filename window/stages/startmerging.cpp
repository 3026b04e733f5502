#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "io/filehelpers.h"
#include "io/scratchdirectory.h"
#include "formats/formatdetection.h"
#include "merge/addresslisting.h"
#include "formats/sparseimage.h"
#include "merge/inputimage.h"
#include "merge/mergeplan.h"
#include "merge/mergewarnings.h"
#include "window/stages/mergeprogress.h"

#include <QFileInfo>
#include <QMessageBox>

bool MainWindow::decodeMergeInputs()
{
    firstDecoded.reset();
    secondDecoded.reset();
    firstStart.reset();
    inputUf2Family.reset();
    // The files are read again: an image rebuilt since it was chosen is merged as it is now.
    const QString paths[] = { firstBinPath, secondBinPath };
    std::shared_ptr<const SparseImage> *decoded[] = { &firstDecoded, &secondDecoded };
    ImageFormat formats[2];
    qint64 textBytes = 0;
    for (int i = 0; i < 2; ++i) {
        const std::optional<ImageFormat> format
                = isRegularFile(paths[i]) ? detectFormat(paths[i]) : ImageFormat::Binary;
        if (!format) {
            QMessageBox::critical(this, tr("Error"), tr("Read fail,please check the path!"));
            return false;
        }
        formats[i] = *format;
        if (formats[i] != ImageFormat::Binary)
            textBytes += QFileInfo(paths[i]).size();
    }
    mergeProgress->planDecoding(textBytes);
    const Progress progress = mergeProgress->stage(MergeProgress::Decoding);
    qint64 before = 0;
    for (int i = 0; i < 2; ++i) {
        if (formats[i] == ImageFormat::Binary)
            continue;
        DecodeOptions decoding;
        decoding.progress = [&](qint64 done) { return !progress || progress(before + done); };
        const InputImage input = loadInput(paths[i], formats[i], QString(), decoding);
        before += QFileInfo(paths[i]).size();
        if (input.cancelled)
            return false;
        if (!input.problem.isEmpty()) {
            mergeProgress->hide();
            QMessageBox::critical(this, tr("Error"),
                                  input.unreadable ? tr("Read fail,please check the path!")
                                                   : input.problem);
            return false;
        }
        *decoded[i] = input.decoded;
        if (i == 0)
            firstStart = input.start;
        if (!inputUf2Family)
            inputUf2Family = input.uf2Family;
    }
    // The checks' notices come next; the stages show the dialog again.
    mergeProgress->hide();
    return true;
}

bool MainWindow::checkMergeInputs()
{
    const bool hasSecond = !secondBinPath.isEmpty();
    // A FIFO or a device could block the merge or never end; refuse it before anything opens it.
    for (const QString &path : { firstBinPath, secondBinPath }) {
        if (QFileInfo::exists(path) && !isRegularFile(path)) {
            QMessageBox::critical(this, tr("Error"), tr("Read fail,please check the path!"));
            return false;
        }
    }
    if (!decodeMergeInputs())
        return false;
    // Sizes first: a first image of 2 GiB shows a negative size, which must not pass for a
    // bad offset.
    const qint64 firstSize = firstDecoded ? firstDecoded->span() : QFileInfo(firstBinPath).size();
    const qint64 secondSize = !hasSecond ? 0
            : secondDecoded            ? secondDecoded->span()
                                       : QFileInfo(secondBinPath).size();
    if (firstSize > MaxImageLength || secondSize > MaxImageLength) {
        showMessage(tr("The bin file is too large!"));
        return false;
    }

    const QString offsetText = ui->lineEdit_4->text();
    const std::optional<qint64> start = !hasSecond && offsetText.trimmed().isEmpty()
            ? std::optional<qint64>(0)
            : parseStartOffset(offsetText);
    if (!start) {
        showMessage(tr("The starting location of the second bin file is invalid!"));
        return false;
    }

    MergeLayout layout;
    layout.images.append({ firstBinPath, 0, firstSize, firstDecoded });
    if (hasSecond)
        layout.images.append({ secondBinPath, *start, secondSize, secondDecoded });
    else
        layout.padTo = *start;

    switch (checkLayout(layout).problem) {
    case LayoutProblem::None:
        logMergeWarnings(layout);
        mergeProgress->plan(firstSize, mergedLength(layout));
        return true;
    case LayoutProblem::TooLarge:
        showMessage(tr("The bin file is too large!"));
        return false;
    case LayoutProblem::OutOfOrder:
    case LayoutProblem::Overlap:
    case LayoutProblem::HeaderBlock:
        showMessage(tr("The second bin file overlaps the first bin file!"));
        return false;
    }
    return false;
}

// Said in the log before the save dialog, so that nothing is replaced or written huge unseen.
void MainWindow::logMergeWarnings(const MergeLayout &layout)
{
    const MergeWarnings warnings
            = mergeWarnings(layout, firstDecoded ? qint64(firstDecoded->lowest()) : 0);
    if (const auto &header = warnings.dataUnderHeader)
        ui->textEdit->append(tr("warning: %1: bytes 372..383 hold data (%2); the header replaces "
                                "them")
                                     .arg(header->path, header->bytes));
    for (const FarFillWarning &fill : warnings.farFills)
        ui->textEdit->append(tr("warning: %1: %2 of fill between %3 and %4")
                                     .arg(fill.path, fill.size, fill.from, fill.to));
    // The window keeps a short image's length; an empty first image is refused later as
    // unreadable, so it gets no word here.
    if (tooShortForHeader(layout) && layout.images.first().size > 0)
        ui->textEdit->append(tr("warning: the image is %1 bytes, too short for the header block "
                                "(bytes 372 to 383): it gets only the part below its end")
                                     .arg(mergedLength(layout)));
}

void MainWindow::removeScratchFiles(const QString &keep)
{
    for (const QString &path : { firstCopyPath, scratchPath }) {
        if (!isSameFile(path, keep))
            removeFileIfPresent(path);
    }
}

void MainWindow::on_pushButton_Merge_clicked()
{
    if (firstBinPath.isEmpty()) {
        showMessage(tr("The bin file is not selected!"));
        return;
    }
    // Reading a large hex input may have shown the progress dialog; a refusal takes it away.
    if (!checkMergeInputs()) {
        mergeProgress->finish();
        return;
    }
    // Known before the save dialog: a merge that cannot keep its scratch files never asks.
    if (!scratchDir->acquire(workDir)) {
        mergeProgress->finish();
        showMessage(QStringLiteral("打开文件失败"));
        return;
    }
    addressText.clear();

    // -1 ends the merge without a word: a cancelled dialog or a cancelled progress.
    int status = makeFirstCopy(firstBinPath);
    if (status == 0)
        status = buildMergedScratch();
    if (status == 0)
        status = prepareAddressFile();
    if (status == 0)
        status = stampAndWriteOutput();
    const bool outputWritten = status == 0;
    if (outputWritten)
        status = commitAddressFile();
    if (status == 0)
        status = syncOutputDirectory();
    addressFile.reset();
    // An output chosen under a scratch file's name is the merged image by now.
    removeScratchFiles(outputWritten ? outputPath : QString());
    scratchDir->release();
    mergeProgress->finish();
    if (outputWritten) {
        saveDir = directoryPrefix(outputPath);
        saveRememberedDirs();
    }
    if (status == -2)
        showMessage(tr("The bin file merge failed!"));
    if (status == 0)
        showMessage(tr("The bin file merge is complete!"));
}
