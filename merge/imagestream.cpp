#include "imagestream.h"
#include "crc32.h"
#include "headerblock.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Moves length bytes from source to target, or only reads and checksums them without a target.
StreamStatus pump(QIODevice &source, qint64 length, QIODevice *target, const PieceEdit &edit,
                  quint32 *crc)
{
    QByteArray buffer(static_cast<int>(qMin(length, StreamPieceSize)), Qt::Uninitialized);
    for (qint64 offset = 0; offset < length;) {
        const qint64 piece = qMin(length - offset, StreamPieceSize);
        if (source.read(buffer.data(), piece) != piece)
            return StreamStatus::ShortRead;
        if (edit)
            edit(buffer.data(), offset, piece);
        if (crc)
            *crc = crc32Update(*crc, buffer.constData(), piece);
        if (target && target->write(buffer.constData(), piece) != piece)
            return StreamStatus::ShortWrite;
        offset += piece;
    }
    return StreamStatus::Ok;
}

void clearHeaderInFirstPiece(char *piece, qint64 offset, qint64 length)
{
    if (offset == 0)
        clearHeaderBlock(piece, length);
}

StreamStatus pumpFile(const QString &source, QIODevice *target, const PieceEdit &edit,
                      quint32 *crc, qint64 *size)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return StreamStatus::SourceUnreadable;
    const qint64 length = file.size();
    const StreamStatus status = pump(file, length, target, edit, crc);
    if (status == StreamStatus::Ok && size)
        *size = length;
    return status;
}

} // namespace

StreamStatus checksumFile(const QString &source, const PieceEdit &edit, quint32 *crc,
                          qint64 *size)
{
    return pumpFile(source, nullptr, edit, crc, size);
}

StreamStatus appendImage(QIODevice &target, const QString &source, bool clearHeader,
                         quint32 *crc, qint64 *written)
{
    return pumpFile(source, &target, clearHeader ? PieceEdit(clearHeaderInFirstPiece) : nullptr,
                    crc, written);
}

StreamStatus appendFill(QIODevice &target, qint64 count, quint32 *crc)
{
    const QByteArray fill(static_cast<int>(qMin(count, StreamPieceSize)), '\xFF');
    for (qint64 done = 0; done < count;) {
        const qint64 piece = qMin(count - done, StreamPieceSize);
        if (crc)
            *crc = crc32Update(*crc, fill.constData(), piece);
        if (target.write(fill.constData(), piece) != piece)
            return StreamStatus::ShortWrite;
        done += piece;
    }
    return StreamStatus::Ok;
}

StreamStatus copyWithClearedHeader(const QString &source, const QString &target)
{
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return StreamStatus::TargetUnwritable;
    StreamStatus status = appendImage(copy, source, true);
    if (status == StreamStatus::Ok && !copy.flush())
        status = StreamStatus::ShortWrite;
    if (status != StreamStatus::Ok)
        copy.remove();
    return status;
}

StreamStatus writeStampedCopy(const QString &source, const QString &target, quint32 crc)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return StreamStatus::SourceUnreadable;
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return StreamStatus::TargetUnwritable;
    const qint64 length = file.size();
    const auto stamp = [length, crc](char *piece, qint64 offset, qint64 pieceLength) {
        if (offset == 0)
            stampHeaderBlock(piece, pieceLength, static_cast<quint32>(length), crc);
    };
    const StreamStatus status = pump(file, length, &output, stamp, nullptr);
    if (status != StreamStatus::Ok)
        return status; // QSaveFile discards its temporary file when it is not committed
    return output.commit() ? StreamStatus::Ok : StreamStatus::TargetUnwritable;
}
