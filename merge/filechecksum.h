#ifndef FILECHECKSUM_H
#define FILECHECKSUM_H

#include "merge/imagestream.h"

#include <memory>

class ChecksumPass;
class SparseImage;

// The checksum of exactly length bytes of the regular file at path, edit applied to each piece
// at its offset in the file. A large file is read in segments on several threads at once, since
// one core cannot fold the CRC as fast as it copies from the page cache; edit must therefore be
// safe to call from those threads together. A file of another size is a ShortRead.
StreamStatus checksumFile(const QString &path, qint64 length, const PieceEdit &edit, quint32 *crc,
                          const ChecksumAlgorithm &algorithm = headerChecksum());

// As checksumFile, for the length bytes from offset from of a file that may be longer; edit is
// given offsets from from.
StreamStatus checksumFileRange(const QString &path, qint64 from, qint64 length,
                               const PieceEdit &edit, quint32 *crc,
                               const ChecksumAlgorithm &algorithm = headerChecksum());

// The checksum of an input as a merge reads it: its decoded records, their holes as fill, when
// there are any, else the file's bytes.
StreamStatus checksumInput(const QString &path, std::shared_ptr<const SparseImage> decoded,
                           qint64 length, const PieceEdit &edit, quint32 *crc,
                           const ChecksumAlgorithm &algorithm = headerChecksum(),
                           quint8 fill = 0xFF);

// Streams the first length bytes of an input, as checksumInput reads them, through pass.
StreamStatus passInput(const QString &path, std::shared_ptr<const SparseImage> decoded,
                       qint64 length, ChecksumPass &pass, quint8 fill = 0xFF);

// Checksum of a regular file's contents; 0 for an empty path or a file that cannot be read in full.
quint32 fileCrc32(const QString &path);

#endif
