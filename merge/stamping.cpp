#include "mainwindow.h"

#include "imagestream.h"

int MainWindow::stampAndWriteOutput()
{
    return writeStampedCopy(scratchPath, outputPath, scratchCrc) == StreamStatus::Ok ? 0 : -2;
}
