#ifndef IMAGESTREAM_H
#define IMAGESTREAM_H

#include "io/byterange.h"
#include "io/streamstatus.h"
#include "merge/checksumrun.h"

#include <QByteArray>
#include <QString>

#include <functional>

class ImageSink;
class ImageSource;
struct MergeLayout;

// The largest piece in which a file is read or written at once.
constexpr qint64 ChunkSize = 32000000;

// The piece in which images are streamed: small enough to stay in the processor's cache
// between the read, the checksum and the write, so each byte crosses memory once.
constexpr qint64 StreamPieceSize = 1 << 20;

// Lets a caller change a piece (given its offset within the stream) before it is checksummed
// and written.
using PieceEdit = std::function<void(char *piece, qint64 offset, qint64 length)>;

// Sets the header block to 0xFF wherever a piece covers it, as the image must look before
// its checksum is taken.
PieceEdit clearingHeader();

// Writes the stamped header block of an image of imageLength bytes with checksum crc.
PieceEdit stampingHeader(qint64 imageLength, quint32 crc);

// Sets the bytes of the cleared offsets to the fill wherever a piece covers them, then applies
// then.
PieceEdit fillingCleared(const MergeLayout &layout, PieceEdit then);

// The one loop through which every byte of every image passes: each piece is read (or made
// of 0xFF), edited, checksummed and handed to the sink. Without a sink it only checksums.
class PieceStream
{
public:
    explicit PieceStream(ImageSink *sink, PieceEdit edit = {}, Progress progress = {},
                         const ChecksumAlgorithm &algorithm = headerChecksum());

    // Moves exactly length bytes; a source with fewer or more bytes is a ShortRead.
    StreamStatus copy(ImageSource &source, qint64 length);
    // Moves the next length bytes of a source that goes on.
    StreamStatus copyPart(ImageSource &source, qint64 length);

    // Moves length bytes that the caller has read into piece, which is edited in place.
    StreamStatus take(char *piece, qint64 length) { return deliver(piece, length); }

    quint32 crc() const { return checksum.value(); }
    qint64 position() const { return offset; }

private:
    StreamStatus deliver(char *piece, qint64 length);

    ImageSink *sink;
    PieceEdit edit;
    Progress progress;
    QByteArray buffer;
    ChecksumRun checksum;
    qint64 offset = 0;
};

// The checksum of the length bytes of source, each piece passed to edit first when one is given.
StreamStatus checksumImage(ImageSource &source, qint64 length, const PieceEdit &edit, quint32 *crc,
                           const ChecksumAlgorithm &algorithm = headerChecksum());

// Stamps the header block of the finished image at source in place, syncs it and renames it over
// target: as safe a replacement as a copy to target, without writing the image again. Only for
// a target that is a regular file or not there yet, on source's filesystem; TargetUnwritable,
// with source intact but for its header, where it cannot be done.
StreamStatus moveStampedImage(const QString &source, const QString &target, quint32 crc);

#endif
