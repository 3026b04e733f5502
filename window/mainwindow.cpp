/*
 * Builds the window from its form, restores the remembered directories and turns on drops of
 * images.
 */
#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "io/scratchdirectory.h"
#include "merge/addresslisting.h"
#include "merge/mergeplanner.h"
#include "window/stages/mergeprogress.h"

#include <QDir>
#include <QMessageBox>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , mergeProgress(std::make_unique<MergeProgress>(this))
    , scratchDir(std::make_unique<ScratchDirectory>())
{
    ui->setupUi(this);
    // Follows setupUi(), which sets the form's own title.
    setWindowTitle(QStringLiteral("Quorvel"));
    workDir = QDir::currentPath();
    loadRememberedDirs();
    acceptDroppedImages();
}

MainWindow::~MainWindow()
{
    // Frees the form record only; the widgets are children of the window and go with it.
    delete ui;
}

void MainWindow::showMessage(const QString &text)
{
    QMessageBox::about(this, tr("Message"), text);
}
