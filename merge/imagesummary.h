#ifndef IMAGESUMMARY_H
#define IMAGESUMMARY_H

#include "io/streamstatus.h"
#include "merge/imagecheck.h"

// What one pass over an image finds: its header block and its checksums.
struct ImageSummary
{
    StreamStatus status = StreamStatus::Ok;
    // The stored fields and the CRC with the block set back to 0xFF; not readable when the image
    // is too short to hold the block.
    ImageCheck header;
    quint32 headerCrc = 0; // the header block's CRC of the bytes as they are, as crc prints it
    quint32 zlibCrc = 0; // zlib's crc32 of the same bytes
};

// Reads the length bytes of an image once, piece by piece: the file at path, or its decoded
// records with the holes as 0xFF. The header of decoded records may describe more: their image
// filled with 0xFF up to its length field, as a sparse output leaves it; or less: the bytes up to
// its length field, when only 0xFF follows, as a UF2 file's last block holds it.
ImageSummary summarizeImage(const QString &path, std::shared_ptr<const SparseImage> decoded,
                            qint64 length);

#endif
