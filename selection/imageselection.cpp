#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "filehelpers.h"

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
    if (path.isEmpty())
        return;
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

void MainWindow::on_pushButton_2_clicked()
{
    const QString path =
            QFileDialog::getOpenFileName(this, tr("Select bin files"), secondDir, tr("file(*.bin)"));
    if (path.isEmpty())
        return;
    secondBinPath = path;
    ui->lineEdit_2->setText(path);
    const QString size = sizeTextOf(path);
    if (!size.isEmpty())
        ui->lineEdit_2_size->setText(size);
    secondDir = directoryPrefix(path);
    saveRememberedDirs();
}
