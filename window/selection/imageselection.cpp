#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "io/filehelpers.h"
#include "formats/sparseimage.h"
#include "merge/inputimage.h"
#include "window/problemwords.h"
#include "window/selection/filedropfilter.h"
#include "window/stages/outputdialog.h"

#include "formats/imageformat.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The dialogs open on every image the window reads, so that a hex, UF2 or ELF file shows
// without its filter chosen first; the raw filter and those of each format follow.
QString imageFilters()
{
    QStringList patterns;
    for (const FormatInfo &format : imageFormats())
        patterns += format.patterns();
    const QString everyImage = QCoreApplication::translate("MainWindow", "All images (%1)")
                                       .arg(patterns.join(QLatin1Char(' ')));
    return (QStringList(everyImage) + formatFilters(false)).join(QStringLiteral(";;"));
}

// The chosen image's size as decimal text: the decoded bytes from the lowest to the highest
// address, or the file's size; an empty string when no file is there.
QString sizeTextOf(const QString &path, const InputImage &input)
{
    if (!QFileInfo::exists(path))
        return QString();
    if (input.decoded)
        return QString::number(qint32(input.size));
    return QString::number(fileSizeOf(path));
}

std::optional<quint64> lowestAddressOf(const InputImage &input)
{
    return input.decoded ? std::optional<quint64>(input.decoded->lowest()) : std::nullopt;
}

} // namespace

void MainWindow::on_pushButton_clicked()
{
    const QString path =
            QFileDialog::getOpenFileName(this, tr("Select bin files"), firstDir, imageFilters());
    if (!path.isEmpty())
        selectFirstImage(path);
}

void MainWindow::on_pushButton_2_clicked()
{
    const QString path =
            QFileDialog::getOpenFileName(this, tr("Select bin files"), secondDir, imageFilters());
    if (!path.isEmpty())
        selectSecondImage(path);
}

bool MainWindow::readSelectedImage(const QString &path, InputImage *input)
{
    // Anything but a regular file is refused when the merge starts, before it is opened.
    if (!isRegularFile(path))
        return true;
    *input = loadInput(path);
    if (input->problem.isNone())
        return true;
    QMessageBox::critical(this, tr("Error"), readProblemWords(*input));
    return false;
}

void MainWindow::proposeOffsetFromAddresses()
{
    if (firstAddress && secondAddress && !secondBinPath.isEmpty())
        ui->lineEdit_4->setText(QString::number(qint64(*secondAddress) - qint64(*firstAddress)));
}

void MainWindow::acceptDroppedImages()
{
    ui->lineEdit->installEventFilter(
            new FileDropFilter(this, [this](const QString &path) { selectFirstImage(path); }));
    ui->lineEdit_2->installEventFilter(
            new FileDropFilter(this, [this](const QString &path) { selectSecondImage(path); }));
    // Only the two path fields take drops; a path typed into the offset or the log would mislead.
    ui->lineEdit_4->setAcceptDrops(false);
    ui->textEdit->setAcceptDrops(false);
}

void MainWindow::selectFirstImage(const QString &path)
{
    InputImage input;
    if (!readSelectedImage(path, &input))
        return;
    firstBinPath = path;
    firstAddress = lowestAddressOf(input);
    ui->lineEdit->setText(path);
    const QString size = sizeTextOf(path, input);
    if (!size.isEmpty()) {
        ui->lineEdit_1_size->setText(size);
        ui->lineEdit_4->setText(size);
    }
    proposeOffsetFromAddresses();
    firstDir = directoryPrefix(path);
    saveRememberedDirs();
}

void MainWindow::selectSecondImage(const QString &path)
{
    InputImage input;
    if (!readSelectedImage(path, &input))
        return;
    secondBinPath = path;
    secondAddress = lowestAddressOf(input);
    ui->lineEdit_2->setText(path);
    const QString size = sizeTextOf(path, input);
    if (!size.isEmpty())
        ui->lineEdit_2_size->setText(size);
    proposeOffsetFromAddresses();
    secondDir = directoryPrefix(path);
    saveRememberedDirs();
}
