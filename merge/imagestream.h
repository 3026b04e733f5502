#ifndef IMAGESTREAM_H
#define IMAGESTREAM_H

#include <QString>

#include <functional>

class QIODevice;

// The largest piece in which a file is read or written at once.
constexpr qint64 ChunkSize = 32000000;

// The piece in which the merge streams images: small enough to stay in the processor's cache
// between the read, the checksum and the write, so each byte crosses memory once.
constexpr qint64 StreamPieceSize = 1 << 20;

enum class StreamStatus {
    Ok,
    SourceUnreadable, // the source cannot be opened
    ShortRead, // the source delivered fewer bytes than its size promised
    TargetUnwritable, // the target cannot be opened or committed
    ShortWrite // the target took fewer bytes than it was given
};

// Lets a caller change a piece (given its offset within the file) before it is checksummed
// and written.
using PieceEdit = std::function<void(char *piece, qint64 offset, qint64 length)>;

// Reads the whole of source piece by piece, lets edit change each piece and runs crc over the
// result, writing nothing; size receives the number of bytes read.
StreamStatus checksumFile(const QString &source, const PieceEdit &edit, quint32 *crc,
                          qint64 *size);

// Appends the whole of source to target. With clearHeader the header block goes out as 0xFF,
// as the first image must look before its checksum is taken. crc, when given, runs over what
// is written; written receives the number of bytes taken from source.
StreamStatus appendImage(QIODevice &target, const QString &source, bool clearHeader,
                         quint32 *crc = nullptr, qint64 *written = nullptr);

// Appends count bytes of 0xFF, the erased-flash value that fills the space between images.
StreamStatus appendFill(QIODevice &target, qint64 count, quint32 *crc = nullptr);

// Copies source to a new file at target with its header block cleared; no partial file is left.
StreamStatus copyWithClearedHeader(const QString &source, const QString &target);

// Replaces target atomically by source with the header block stamped for source's length and
// crc; an existing target is untouched unless the whole copy succeeds.
StreamStatus writeStampedCopy(const QString &source, const QString &target, quint32 crc);

#endif
