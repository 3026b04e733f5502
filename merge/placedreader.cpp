/*
 * Reads a placed image either from its decoded form or from its file, which is opened at the first
 * read and then kept open.
 */
#include "merge/placedreader.h"

PlacedReader::PlacedReader(const ImagePlacement &image) : image(image), file(image.path)
{
    if (image.decoded)
        decoded = std::make_unique<SparseImage::Reader>(*image.decoded);
}

PlacedReader::~PlacedReader() = default;

bool PlacedReader::read(qint64 offset, char *data, qint64 length)
{
    if (decoded)
        return decoded->read(offset - image.start, data, length);
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
        return false;
    // With fileOffset 16 and start 100, offset 140 is read from byte 56; fewer bytes than asked
    // for count as failure.
    return file.seek(image.fileOffset + offset - image.start) && file.read(data, length) == length;
}
