#include "merge/imagecheck.h"
#include "formats/sparseimage.h"
#include "merge/filechecksum.h"
#include "merge/headerblock.h"
#include "merge/inputsource.h"
#include "merge/mergeplan.h"

#include <QtEndian>

namespace {

// The length field of an image whose first HeaderEnd bytes are at head.
qint64 storedLengthOf(const char *head)
{
    return qFromLittleEndian<quint32>(head + HeaderOffset);
}

// Whether the block at head looks stamped: its third field is the complement of its CRC. Code or
// never-stamped 0xFF there is no header, and its first word no length to extend the image to.
bool looksStamped(const char *head)
{
    return qFromLittleEndian<quint32>(head + HeaderOffset + 8)
            == quint32(~qFromLittleEndian<quint32>(head + HeaderOffset + 4));
}

// Whether every byte of image from offset on is fill.
bool isFillFrom(const SparseImage &image, qint64 offset, quint8 fill)
{
    SparseImage::Reader reader(image, fill);
    QByteArray piece(int(qMin<qint64>(image.span() - offset, StreamPieceSize)), Qt::Uninitialized);
    for (qint64 at = offset; at < image.span(); at += piece.size()) {
        const int length = int(qMin<qint64>(image.span() - at, piece.size()));
        if (!reader.read(at, piece.data(), length)
            || QByteArray::fromRawData(piece.constData(), length).count(char(fill)) != length)
            return false;
    }
    return true;
}

} // namespace

qint64 decodedImageLength(const SparseImage &image, quint8 fill)
{
    if (image.span() < HeaderEnd)
        return image.span();
    char header[HeaderEnd];
    SparseImage::Reader(image, fill).read(0, header, HeaderEnd);
    const qint64 stored = storedLengthOf(header);
    if (stored >= HeaderEnd && stored < image.span() && isFillFrom(image, stored, fill))
        return stored;
    if (stored > image.span() && stored <= MaxImageLength && looksStamped(header))
        return stored;
    return image.span();
}

namespace {

// Takes the stored fields from the first piece, which holds the whole header block whenever the
// image is long enough for one, and clears them for the checksum. Only the piece at offset 0 is
// written to, so the segments' threads never share a field.
PieceEdit takingHeader(ImageCheck &check)
{
    return [&check](char *piece, qint64 offset, qint64 length) {
        if (offset != 0 || length < HeaderEnd)
            return;
        const char *header = piece + HeaderOffset;
        check.storedLength = qFromLittleEndian<quint32>(header);
        check.storedCrc = qFromLittleEndian<quint32>(header + 4);
        check.storedInvertedCrc = qFromLittleEndian<quint32>(header + 8);
        clearHeaderBlock(piece, length);
    };
}

// Finds the first byte of source, of length bytes after offset from, that is not fill.
bool scanErasedTail(ImageSource &source, qint64 from, qint64 length, quint8 fill,
                    ReadbackCheck &check)
{
    QByteArray piece(int(StreamPieceSize), Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const qint64 count = qMin(length - done, StreamPieceSize);
        if (!source.read(piece.data(), count))
            return false;
        for (qint64 i = 0; i < count; ++i) {
            if (quint8(piece[int(i)]) != fill) {
                check.dirtyOffset = from + done + i;
                check.dirtyValue = quint8(piece[int(i)]);
                check.erasedBytes = done + i;
                return true;
            }
        }
        done += count;
    }
    check.erasedBytes = length;
    return true;
}

} // namespace

ImageCheck checkImage(const QString &path, qint64 size, std::shared_ptr<const SparseImage> decoded,
                      quint8 fill)
{
    ImageCheck check;
    check.size = size;
    check.readable = size >= HeaderEnd
            && checksumInput(path, std::move(decoded), size, takingHeader(check),
                             &check.computedCrc, headerChecksum(), fill)
                    == StreamStatus::Ok;
    return check;
}

ReadbackCheck checkReadback(const QString &path, qint64 size,
                            std::shared_ptr<const SparseImage> decoded, quint8 fill)
{
    ReadbackCheck readback;
    const std::unique_ptr<ImageSource> source = openImageSource(path, decoded, 0, fill);
    char header[HeaderEnd];
    if (!source || size < HeaderEnd || !source->read(header, HeaderEnd)) {
        readback.image.size = size;
        return readback;
    }
    const qint64 stored = storedLengthOf(header);
    if (stored < HeaderEnd || stored > size) {
        readback.image = checkImage(path, size, std::move(decoded), fill);
        return readback;
    }
    ImageCheck &check = readback.image;
    check.size = stored;
    const std::unique_ptr<ImageSource> image = openImageSource(path, decoded, 0, fill);
    PieceStream stream(nullptr, takingHeader(check));
    check.readable = stream.copyPart(*image, stored) == StreamStatus::Ok
            && scanErasedTail(*image, stored, size - stored, fill, readback);
    check.computedCrc = stream.crc();
    return readback;
}
