#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "window/selection/filedropfilter.h"
#include "io/filehelpers.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// The chosen image's size as decimal text, or an empty string when no file is there.
QString sizeTextOf(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QString();
    return QString::number(fileSizeOf(path));
}

} // namespace

void MainWindow::on_pushButton_clicked()
{
    const QString path =
            QFileDialog::getOpenFileName(this, tr("Select bin files"), firstDir, tr("file(*.bin)"));
    if (!path.isEmpty())
        selectFirstImage(path);
}

void MainWindow::on_pushButton_2_clicked()
{
    const QString path =
            QFileDialog::getOpenFileName(this, tr("Select bin files"), secondDir, tr("file(*.bin)"));
    if (!path.isEmpty())
        selectSecondImage(path);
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
    firstBinPath = path;
    ui->lineEdit->setText(path);
    const QString size = sizeTextOf(path);
    if (!size.isEmpty()) {
        ui->lineEdit_1_size->setText(size);
        ui->lineEdit_4->setText(size);
    }
    firstDir = directoryPrefix(path);
    saveRememberedDirs();
}

void MainWindow::selectSecondImage(const QString &path)
{
    secondBinPath = path;
    ui->lineEdit_2->setText(path);
    const QString size = sizeTextOf(path);
    if (!size.isEmpty())
        ui->lineEdit_2_size->setText(size);
    secondDir = directoryPrefix(path);
    saveRememberedDirs();
}
