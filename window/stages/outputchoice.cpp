#include "window/mainwindow.h"

#include "io/filehelpers.h"
#include "io/scratchdirectory.h"
#include "formats/imageformat.h"
#include "window/stages/outputdialog.h"

#include <QFile>
#include <QMessageBox>

bool MainWindow::isSelectedImage(const QString &path) const
{
    return isSameFile(path, firstBinPath) || isSameFile(path, secondBinPath);
}

int MainWindow::chooseOutput()
{
    scratchPath.clear();
    OutputDialog dialog(this, tr("Save bin files"),
                        saveDir + QStringLiteral("./Vantrel_Flash.bin"));
    const QString path
            = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (path.isEmpty()) {
        removeFileIfPresent(firstCopyPath);
        return -1;
    }
    // Writing over an input would destroy it before it is read.
    if (isSelectedImage(path)) {
        removeFileIfPresent(firstCopyPath);
        showMessage(tr("The output file cannot be one of the selected bin files!"));
        return -1;
    }
    const ImageFormat format = formatOfSavedPath(path, dialog.chosenFormat());
    if (format == ImageFormat::Uf2 && !inputUf2Family) {
        removeFileIfPresent(firstCopyPath);
        QMessageBox::critical(this, tr("Error"),
                              tr("A UF2 output needs the family of a UF2 input, and no input "
                                 "image carries one."));
        return -1;
    }
    outputPath = path;
    outputFormat = format;

    scratchPath = scratchDir->path() + QStringLiteral("/temp.bin");
    removeFileIfPresent(scratchPath);
    QFile scratch(scratchPath);
    if (!scratch.open(QIODevice::WriteOnly | QIODevice::Append)
        || closeWritten(scratch) != StreamStatus::Ok) {
        showMessage(QStringLiteral("打开文件失败"));
        return -1;
    }
    return 0;
}
