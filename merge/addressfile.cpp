#include "mainwindow.h"

#include "addresslisting.h"

int MainWindow::writeAddressFile()
{
    return writeTextAtomically(listingPathFor(outputPath), addressText) ? 0 : -2;
}
