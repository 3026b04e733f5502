#include "merge/imagestream.h"
#include "io/filehelpers.h"
#include "io/imagesink.h"
#include "io/imagesource.h"
#include "io/platform.h"
#include "merge/headerblock.h"
#include "merge/mergeplan.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

PieceEdit clearingHeader()
{
    const QByteArray erased(HeaderBlockSize, '\xFF');
    return [erased](char *piece, qint64 offset, qint64 length) {
        overlayHeaderBlock(piece, offset, length, erased, offset + length);
    };
}

PieceEdit stampingHeader(qint64 imageLength, quint32 crc)
{
    const QByteArray block = headerBlockBytes(static_cast<quint32>(imageLength), crc);
    return [block, imageLength](char *piece, qint64 offset, qint64 length) {
        overlayHeaderBlock(piece, offset, length, block, imageLength);
    };
}

PieceEdit fillingCleared(const MergeLayout &layout, PieceEdit then)
{
    if (layout.cleared.isEmpty())
        return then;
    return [cleared = layout.cleared, fill = layout.fill, then](char *piece, qint64 offset,
                                                                 qint64 length) {
        for (const ByteRange &range : cleared) {
            const qint64 from = qMax(range.begin, offset);
            const qint64 to = qMin(range.end, offset + length);
            if (from < to)
                std::memset(piece + (from - offset), fill, size_t(to - from));
        }
        if (then)
            then(piece, offset, length);
    };
}

PieceStream::PieceStream(ImageSink *sink, PieceEdit edit, Progress progress,
                         const ChecksumAlgorithm &algorithm)
    : sink(sink)
    , edit(std::move(edit))
    , progress(std::move(progress))
    , checksum(algorithm)
{
}

StreamStatus PieceStream::deliver(char *piece, qint64 length)
{
    if (edit)
        edit(piece, offset, length);
    checksum.add(piece, length);
    if (sink && !sink->write(piece, length))
        return failedCall(StreamStatus::ShortWrite);
    offset += length;
    if (progress && !progress(offset))
        return StreamStatus::Cancelled;
    return StreamStatus::Ok;
}

StreamStatus PieceStream::copy(ImageSource &source, qint64 length)
{
    const StreamStatus status = copyPart(source, length);
    if (status != StreamStatus::Ok)
        return status;
    return source.endsHere() ? StreamStatus::Ok : StreamStatus::ShortRead;
}

StreamStatus PieceStream::copyPart(ImageSource &source, qint64 length)
{
    buffer.resize(int(StreamPieceSize));
    for (qint64 done = 0; done < length;) {
        const qint64 piece = qMin(length - done, StreamPieceSize);
        if (!source.read(buffer.data(), piece))
            return { StreamStatus::ShortRead, source.error() };
        const StreamStatus status = deliver(buffer.data(), piece);
        if (status != StreamStatus::Ok)
            return status;
        done += piece;
    }
    return StreamStatus::Ok;
}

StreamStatus checksumImage(ImageSource &source, qint64 length, const PieceEdit &edit, quint32 *crc,
                           const ChecksumAlgorithm &algorithm)
{
    PieceStream stream(nullptr, edit, {}, algorithm);
    const StreamStatus status = stream.copy(source, length);
    *crc = stream.crc();
    return status;
}

StreamStatus moveStampedImage(const QString &source, const QString &target, quint32 crc)
{
    const QFileInfo existing(target);
    if (existing.isSymLink() || isSpecialFile(target))
        return StreamStatus::TargetUnwritable;
    QFile image(source);
    if (!image.open(QIODevice::ReadWrite))
        return failedCall(StreamStatus::SourceUnreadable);
    const qint64 length = image.size();
    const QByteArray block = headerBlockBytes(static_cast<quint32>(length), crc);
    if (!writeHeaderBlock(image, length, block) || !image.flush() || !syncToDisk(image.handle()))
        return failedCall(StreamStatus::ShortWrite);
    const StreamStatus closed = closeWritten(image);
    if (closed != StreamStatus::Ok)
        return closed;
    // The replacement keeps what the old file allowed, as a replacing save does.
    if (existing.exists() && !QFile::setPermissions(source, existing.permissions()))
        return failedCall(StreamStatus::TargetUnwritable);
    return renameOver(source, target) ? StreamStatus::Ok
                                      : failedCall(StreamStatus::TargetUnwritable);
}
