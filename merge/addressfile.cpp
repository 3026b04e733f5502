#include "mainwindow.h"

#include "addresslisting.h"

int MainWindow::writeAddressFile()
{
    return writeListingText(listingPathFor(outputPath), addressText) ? 0 : -2;
}
