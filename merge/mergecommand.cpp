/*
 * Runs a merge from the window's button, from the chosen paths to the final message. The inputs
 * are checked before anything is built; then the merged scratch file is made, and stamping and
 * output follow only if that returned 0. The scratch files are removed whatever the status, and
 * the remembered directories and the address file come last, after a success.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "filehelpers.h"
#include "mergeplan.h"

#include <QFileInfo>

bool MainWindow::checkMergeInputs()
{
    const QString offsetText = ui->lineEdit_4->text();
    const bool hasSecond = !secondBinPath.isEmpty();
    // A blank offset counts as 0 only while no second file is chosen; with one, the text goes to
    // the parser as typed.
    const std::optional<qint64> start = !hasSecond && offsetText.trimmed().isEmpty()
            ? std::optional<qint64>(0)
            : parseStartOffset(offsetText);
    if (!start) {
        showMessage(QStringLiteral("The starting location of the second bin file is invalid!"));
        return false;
    }

    MergeLayout layout;
    layout.images.append({ firstBinPath, 0, QFileInfo(firstBinPath).size() });
    if (hasSecond)
        layout.images.append({ secondBinPath, *start, QFileInfo(secondBinPath).size() });
    else
        layout.padTo = *start;

    switch (checkLayout(layout).problem) {
    case LayoutProblem::None:
        return true;
    case LayoutProblem::TooLarge:
        showMessage(QStringLiteral("The bin file is too large!"));
        return false;
    case LayoutProblem::OutOfOrder:
    case LayoutProblem::Overlap:
        showMessage(QStringLiteral("The second bin file overlaps the first bin file!"));
        return false;
    }
    return false;
}

void MainWindow::removeScratchFiles()
{
    removeFileIfPresent(firstCopyPath);
    removeFileIfPresent(scratchPath);
}

void MainWindow::on_pushButton_Merge_clicked()
{
    if (firstBinPath.isEmpty()) {
        showMessage(QStringLiteral("The bin file is not selected!"));
        return;
    }
    if (!checkMergeInputs())
        return;
    addressText.clear();
    makeFirstCopy(firstBinPath);

    int status = buildMergedScratch();
    if (status == 0)
        status = stampAndWriteOutput();
    // Comes before the status is looked at, so that a failed build or write gets its scratch files
    // removed too.
    removeScratchFiles();
    if (status == -2)
        showMessage(QStringLiteral("The bin file merge failed!"));
    if (status != 0)
        return;

    // Reached only with status 0, so a failed merge keeps the directory remembered before.
    saveDir = directoryPrefix(outputPath);
    saveRememberedDirs();
    if (writeAddressFile() != 0) {
        showMessage(QStringLiteral("The bin file merge failed!"));
        return;
    }
    showMessage(QStringLiteral("The bin file merge is complete!"));
}
