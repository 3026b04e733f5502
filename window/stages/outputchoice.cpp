#include "window/mainwindow.h"

#include "io/filehelpers.h"
#include "io/platform.h"
#include "io/scratchdirectory.h"
#include "formats/imageformat.h"
#include "merge/mergeplanner.h"
#include "window/stages/outputdialog.h"

#include <QFile>
#include <QMessageBox>

bool MainWindow::isSelectedImage(const QString &path) const
{
    return isSameFile(path, firstBinPath) || isSameFile(path, secondBinPath);
}

// What the planner says of the chosen output, in the window's words; empty when it can be
// written.
QString MainWindow::outputProblemText(const QString &path, ImageFormat format)
{
    MergeOutputConfig output;
    output.path = path;
    output.format = format;
    // A .s19 or .s28 output takes the narrower records its name promises, if its addresses fit.
    output.addressBytes = addressBytesOfName(format, path);
    // The window asks for no family: a UF2 output takes the first a UF2 input carries.
    const std::optional<quint32> family = plan->uf2Families.isEmpty()
            ? std::nullopt
            : std::optional<quint32>(plan->uf2Families.first());
    const MergeProblem problem = planOutput(*plan, output, family);
    switch (problem.code) {
    case MergeProblemCode::None:
        return QString();
    case MergeProblemCode::PastAddressRange:
        return tr("The merged image would end at address %1, past the %2-bit addresses of the "
                  "output's format.")
                .arg(hexText(quint64(problem.value), 8))
                .arg(problem.limit);
    case MergeProblemCode::StartPastRange:
        return tr("The start address %1 of the first image does not fit the %2-bit addresses of "
                  "the output's format.")
                .arg(hexText(quint64(problem.value), 8))
                .arg(problem.limit);
    default:
        break;
    }
    return tr("A UF2 output needs the family of a UF2 input, and no input image carries one.");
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
    const QString problem = outputProblemText(path, formatOfSavedPath(path, dialog.chosenFormat()));
    if (!problem.isEmpty()) {
        removeFileIfPresent(firstCopyPath);
        QMessageBox::critical(this, tr("Error"), problem);
        return -1;
    }
    outputPath = path;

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
