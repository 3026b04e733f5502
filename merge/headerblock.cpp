#include "merge/headerblock.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

qint64 headerBytesWithin(qint64 imageLength)
{
    return qBound<qint64>(0, imageLength - HeaderOffset, HeaderBlockSize);
}

bool writeHeaderBlock(QIODevice &device, qint64 imageLength, const QByteArray &block)
{
    const qint64 count = headerBytesWithin(imageLength);
    return count == 0
            || (device.seek(HeaderOffset) && device.write(block.constData(), count) == count);
}

void clearHeaderBlock(char *data, qint64 length)
{
    overlayHeaderBlock(data, 0, length, QByteArray(HeaderBlockSize, '\xFF'), length);
}

QByteArray headerBlockBytes(quint32 imageLength, quint32 crc)
{
    QByteArray block(HeaderBlockSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(imageLength, block.data());
    qToLittleEndian<quint32>(crc, block.data() + 4);
    qToLittleEndian<quint32>(~crc, block.data() + 8);
    return block;
}

void stampHeaderBlock(char *data, qint64 length, quint32 imageLength, quint32 crc)
{
    overlayHeaderBlock(data, 0, length, headerBlockBytes(imageLength, crc), length);
}

void overlayHeaderBlock(char *piece, qint64 pieceOffset, qint64 pieceLength,
                        const QByteArray &block, qint64 imageLength)
{
    const qint64 from = qMax(HeaderOffset, pieceOffset);
    const qint64 to = qMin(qMin(HeaderEnd, pieceOffset + pieceLength), imageLength);
    if (from < to)
        std::memcpy(piece + (from - pieceOffset), block.constData() + (from - HeaderOffset),
                    static_cast<size_t>(to - from));
}
