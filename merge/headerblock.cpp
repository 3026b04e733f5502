#include "headerblock.h"

#include <QtEndian>

#include <cstring>

qint64 headerBytesWithin(qint64 imageLength)
{
    return qBound<qint64>(0, imageLength - HeaderOffset, HeaderBlockSize);
}

void clearHeaderBlock(char *data, qint64 length)
{
    const qint64 count = headerBytesWithin(length);
    if (count > 0)
        std::memset(data + HeaderOffset, 0xFF, static_cast<size_t>(count));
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
    const qint64 count = headerBytesWithin(length);
    if (count > 0)
        std::memcpy(data + HeaderOffset, headerBlockBytes(imageLength, crc).constData(),
                    static_cast<size_t>(count));
}
