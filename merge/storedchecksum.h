#ifndef STOREDCHECKSUM_H
#define STOREDCHECKSUM_H

#include "io/byterange.h"
#include "merge/checksumcatalogue.h"

#include <QByteArray>

// A checksum that the merge stores in the image, where the device looks for it: the algorithm
// over the offsets of range, written at offset at.
struct StoredChecksum
{
    const ChecksumAlgorithm *algorithm = &headerChecksum();
    ByteRange range;
    qint64 at = 0;
    bool bigEndian = false; // little-endian unless the device reads it the other way

    qint64 size() const { return algorithm->width / 8; }
    ByteRange stored() const { return { at, at + size() }; }
    // The value as its bytes lie in the image.
    QByteArray bytesOf(quint32 value) const;
};

// The value stored in bytes, read as checksum stores it.
quint32 storedValue(const StoredChecksum &checksum, const QByteArray &bytes);

#endif
