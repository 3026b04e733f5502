#ifndef PLACEDREADER_H
#define PLACEDREADER_H

#include "merge/mergeplan.h"

#include <QFile>

#include <memory>

// Reads the bytes of a placed image at offsets of the merged image (image.start is the offset of
// its first byte), best front to back: a decoded image's holes read as 0xFF.
class PlacedReader
{
public:
    explicit PlacedReader(const ImagePlacement &image);
    ~PlacedReader();

    // False when the bytes cannot be read, or a text file no longer holds its records.
    bool read(qint64 offset, char *data, qint64 length);

private:
    const ImagePlacement &image;
    QFile file;
    std::unique_ptr<SparseImage::Reader> decoded;
};

#endif
