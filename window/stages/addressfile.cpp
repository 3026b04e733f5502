#include "window/mainwindow.h"

#include "merge/addresslisting.h"

int MainWindow::writeAddressFile()
{
    return writeListingText(listingPathFor(outputPath), addressText) ? 0 : -2;
}
