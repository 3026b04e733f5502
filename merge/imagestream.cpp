#include "merge/imagestream.h"
#include "io/filehelpers.h"
#include "io/imagesink.h"
#include "io/outputtarget.h"
#include "io/platform.h"
#include "formats/sparseimage.h"
#include "merge/headerblock.h"
#include "merge/inputsource.h"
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

StreamStatus PieceStream::fill(qint64 count, quint8 value)
{
    buffer.resize(int(StreamPieceSize));
    for (qint64 done = 0; done < count;) {
        const qint64 piece = qMin(count - done, StreamPieceSize);
        std::memset(buffer.data(), value, size_t(piece));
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

namespace {

// The bytes moved by one call into the kernel: large for speed, small enough that progress and
// Cancel stay responsive.
constexpr qint64 KernelPiece = qint64(8) << 20;

} // namespace

StreamStatus moveRestOfFile(FileSource &input, QFileDevice &output, PieceStream &stream,
                            qint64 length, const Progress &progress)
{
    for (qint64 done = stream.position(); done < length;) {
        const qint64 moved
                = copyInKernel(input.handle(), output.handle(), qMin(length - done, KernelPiece));
        if (moved == KernelCopyUnsupported && done == stream.position())
            return stream.copy(input, length - done);
        // An early end means that the input shrank: a read that failed, not one to repeat.
        if (moved == 0)
            return StreamStatus::ShortRead;
        if (moved < 0)
            return failedCall(StreamStatus::ShortWrite);
        done += moved;
        if (progress && !progress(done))
            return StreamStatus::Cancelled;
    }
    return input.size() == length ? StreamStatus::Ok : StreamStatus::ShortRead;
}

namespace {

// Copies source to output with edit applied. Only the first piece, which holds the header
// block, passes through this program; the rest does not change and moves inside the kernel
// where it can, else through the piece loop.
StreamStatus copyEditingFirstPiece(const QString &source, QFileDevice &output,
                                   const PieceEdit &edit, const Progress &progress)
{
    FileSource input(source);
    if (!input.open())
        return { StreamStatus::SourceUnreadable, input.error() };
    const qint64 length = QFileInfo(source).size();
    RawSink sink(output);
    PieceStream stream(&sink, edit, progress);
    StreamStatus status = stream.copyPart(input, qMin(length, StreamPieceSize));
    if (status != StreamStatus::Ok)
        return status;
    if (!output.flush())
        return failedCall(StreamStatus::ShortWrite);
    return moveRestOfFile(input, output, stream, length, progress);
}

} // namespace

StreamStatus copyWithClearedHeader(const QString &source, const QString &target,
                                   const Progress &progress)
{
    if (!isRegularFile(source))
        return StreamStatus::SourceUnreadable;
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failedCall(StreamStatus::TargetUnwritable);
    StreamStatus status = copyEditingFirstPiece(source, copy, clearingHeader(), progress);
    if (status == StreamStatus::Ok)
        status = closeWritten(copy);
    if (status != StreamStatus::Ok)
        copy.remove();
    return status;
}

StreamStatus copyDecodedWithClearedHeader(std::shared_ptr<const SparseImage> decoded,
                                          const QString &target, const Progress &progress)
{
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failedCall(StreamStatus::TargetUnwritable);
    const qint64 length = decoded->span();
    const std::unique_ptr<ImageSource> source = openImageSource(QString(), std::move(decoded));
    RawSink sink(copy);
    PieceStream stream(&sink, clearingHeader(), progress);
    StreamStatus status = stream.copy(*source, length);
    if (status == StreamStatus::Ok)
        status = closeWritten(copy);
    if (status != StreamStatus::Ok)
        copy.remove();
    return status;
}

StreamStatus writeStampedCopy(const QString &source, const QString &target, quint32 crc,
                              const Progress &progress)
{
    if (!isRegularFile(source))
        return StreamStatus::SourceUnreadable;
    OutputTarget output(target);
    if (!output.open())
        return failedCall(StreamStatus::TargetUnwritable);
    const StreamStatus status = copyEditingFirstPiece(
            source, output.device(), stampingHeader(QFileInfo(source).size(), crc), progress);
    if (status != StreamStatus::Ok)
        return status; // an uncommitted replacement is discarded with its temporary file
    return output.commit();
}

StreamStatus moveStampedImage(const QString &source, const QString &target, quint32 crc)
{
    const QFileInfo existing(target);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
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
