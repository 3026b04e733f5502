#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "io/filehelpers.h"
#include "io/numbertext.h"
#include "io/platform.h"
#include "io/scratchdirectory.h"
#include "formats/formatdetection.h"
#include "merge/addresslisting.h"
#include "merge/mergeplanner.h"
#include "merge/mergewarnings.h"
#include "window/problemwords.h"
#include "window/stages/mergeprogress.h"

#include <QFileInfo>
#include <QMessageBox>

// The hex, S-record, UF2 and ELF files are read when the merge starts: the progress dialog
// counts their bytes.
qint64 MainWindow::textBytesOfInputs() const
{
    qint64 bytes = 0;
    for (const QString &path : { firstBinPath, secondBinPath }) {
        const std::optional<ImageFormat> format
                = isRegularFile(path) ? detectFormat(path) : std::nullopt;
        if (format && formatInfo(*format).decode)
            bytes += QFileInfo(path).size();
    }
    return bytes;
}

// The window's notices say less than the planner knows: an image the planner refuses is too
// large, or overlaps, or is malformed. The size comes first: an image of 2 GiB shows a negative
// size, which must not pass for a bad offset.
bool MainWindow::refuseMerge(const MergeProblem &problem, bool offsetValid)
{
    switch (problem.code) {
    case MergeProblemCode::Cancelled:
        return true;
    case MergeProblemCode::InputUnreadable: {
        const InputImage &input = plan->inputs.value(problem.image);
        QMessageBox::critical(this, tr("Error"),
                              input.unreadable ? tr("Read fail,please check the path!")
                                               : readProblemWords(input));
        return true;
    }
    case MergeProblemCode::TooLarge:
        showMessage(tr("The bin file is too large!"));
        return true;
    default:
        break;
    }
    if (!offsetValid) {
        showMessage(tr("The starting location of the second bin file is invalid!"));
        return true;
    }
    if (problem.isNone())
        return false;
    showMessage(tr("The second bin file overlaps the first bin file!"));
    return true;
}

bool MainWindow::checkMergeInputs()
{
    const bool hasSecond = !secondBinPath.isEmpty();
    // A FIFO or a device could block the merge or never end; refuse it before anything opens it.
    for (const QString &path : { firstBinPath, secondBinPath }) {
        if (isSpecialFile(path)) {
            QMessageBox::critical(this, tr("Error"), tr("Read fail,please check the path!"));
            return false;
        }
    }
    // The offset may be empty only without a second image. An invalid one is said once the
    // images are known not to be too large, so the planner takes 0 meanwhile.
    const QString offsetText = ui->lineEdit_4->text();
    const std::optional<qint64> offset = !hasSecond && offsetText.trimmed().isEmpty()
            ? std::optional<qint64>(0)
            : parseStartOffset(offsetText);
    MergeConfig config;
    config.inputs.append({ firstBinPath, std::nullopt, std::nullopt, QString() });
    if (hasSecond)
        config.inputs.append({ secondBinPath, std::nullopt, offset.value_or(0), QString() });
    else
        config.padTo = offset.value_or(0);
    // A lone first image is padded up to the offset, a longer one kept; a short image is merged
    // as it is, the part of the header block below its end stamped.
    config.padToAtLeast = true;
    config.shortImage = true;
    // The files are read again: an image rebuilt since it was chosen is merged as it is now.
    mergeProgress->planDecoding(textBytesOfInputs());
    plan = std::make_unique<MergePlan>(
            planMerge(config, mergeProgress->stage(MergeProgress::Decoding)));
    // The notices come next; the stages show the dialog again.
    mergeProgress->hide();
    if (refuseMerge(plan->problem, offset.has_value()))
        return false;
    for (const InputImage &input : plan->inputs)
        logReadWarnings(input);
    logMergeWarnings(plan->layout);
    mergeProgress->plan(plan->layout.images.first().size, mergedLength(plan->layout));
    return true;
}

// Files joined with cat carry records after an end record: they are read, and the log says so.
void MainWindow::logReadWarnings(const InputImage &input)
{
    if (input.afterEndLine != 0)
        ui->textEdit->append(tr("warning: %1: line %2: records follow the end record (files "
                                "joined?); they are read as well")
                                     .arg(input.shownPath())
                                     .arg(input.afterEndLine));
    if (input.otherStart && input.start)
        ui->textEdit->append(tr("warning: %1: line %2: another start address, %3, after an end "
                                "record; the first, %4, stands")
                                     .arg(input.shownPath())
                                     .arg(input.otherStart->line)
                                     .arg(hexText(input.otherStart->address.linear(), 8),
                                          hexText(input.start->linear(), 8)));
}

// Said in the log before the save dialog, so that nothing is replaced or written huge unseen.
void MainWindow::logMergeWarnings(const MergeLayout &layout)
{
    const MergeWarnings warnings = mergeWarnings(layout, plan->base);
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
        plan.reset();
        return;
    }
    // Known before the save dialog: a merge that cannot keep its scratch files never asks.
    if (!scratchDir->acquire(workDir)) {
        mergeProgress->finish();
        plan.reset();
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
    plan.reset();
    if (outputWritten) {
        saveDir = directoryPrefix(outputPath);
        saveRememberedDirs();
    }
    if (status == -2)
        showMessage(tr("The bin file merge failed!"));
    if (status == 0)
        showMessage(tr("The bin file merge is complete!"));
}
