#include "window/mainwindow.h"

#include "io/filehelpers.h"
#include "io/platform.h"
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

// The renames of the image and its listing survive a power cut only once the directories that
// hold them are on the disk. A device or FIFO, written in place, was not renamed.
int MainWindow::syncOutputDirectory()
{
    const QString image = directoryOfRegularFile(outputPath);
    const QString listing = directoryOfRegularFile(listingPathFor(outputPath));
    const bool synced = (image.isEmpty() || syncDirectory(image))
            && (listing.isEmpty() || listing == image || syncDirectory(listing));
    return synced ? 0 : -2;
}
