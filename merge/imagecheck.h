#ifndef IMAGECHECK_H
#define IMAGECHECK_H

#include <QString>

#include <memory>

class SparseImage;

// What an image says about itself in its header block, and what its bytes say.
struct ImageCheck
{
    bool readable = false;
    qint64 size = 0;
    quint32 storedLength = 0;
    quint32 storedCrc = 0;
    quint32 storedInvertedCrc = 0;
    quint32 computedCrc = 0; // over the image with its header block set back to 0xFF

    bool lengthMatches() const { return storedLength == size; }
    bool crcMatches() const { return storedCrc == computedCrc; }
    bool invertedCrcMatches() const { return storedInvertedCrc == quint32(~computedCrc); }
    bool isValid() const { return lengthMatches() && crcMatches() && invertedCrcMatches(); }
};

// The length of a decoded image: its length field where that reaches further than its span and
// the block looks stamped, since a sparse output leaves the erased fill out, or where the bytes
// past it are all fill, as a UF2 file's last block holds them; else its span.
qint64 decodedImageLength(const SparseImage &image, quint8 fill = 0xFF);

// Reads the image of size bytes once, piece by piece: the file at path, or its decoded records
// with their holes as fill. readable is false when it cannot be read in full or is too short to
// hold the header block.
ImageCheck checkImage(const QString &path, qint64 size,
                      std::shared_ptr<const SparseImage> decoded = {}, quint8 fill = 0xFF);

// A flash readback: the image is its first length-field bytes, and the rest of the device must
// be erased: all fill.
struct ReadbackCheck
{
    ImageCheck image;
    qint64 erasedBytes = 0; // after the image, up to the first byte that is not fill
    qint64 dirtyOffset = -1; // of the first byte after the image that is not fill
    quint8 dirtyValue = 0xFF;

    bool isValid() const { return image.isValid() && dirtyOffset < 0; }
};

// Reads the readback of size bytes once: the file at path, or its decoded records. A length field
// below the header block's end or past the readback makes the whole readback the image, which
// then fails its length check.
ReadbackCheck checkReadback(const QString &path, qint64 size,
                            std::shared_ptr<const SparseImage> decoded = {}, quint8 fill = 0xFF);

#endif
