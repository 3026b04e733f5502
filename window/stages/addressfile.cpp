#include "window/mainwindow.h"

#include "merge/addresslisting.h"

int MainWindow::prepareAddressFile()
{
    addressFile = std::make_unique<ListingFile>(listingPathFor(outputPath));
    return addressFile->prepare(addressText) == StreamStatus::Ok ? 0 : -2;
}

int MainWindow::commitAddressFile()
{
    return addressFile->commit() == StreamStatus::Ok ? 0 : -2;
}
