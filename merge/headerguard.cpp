#include "merge/headerguard.h"
#include "merge/headerblock.h"
#include "merge/inputsource.h"
#include "merge/mergeplan.h"

#include <QtEndian>

namespace {

bool allBytesAre(const QByteArray &bytes, char value)
{
    return bytes.count(value) == bytes.size();
}

bool isStampedHeader(const QByteArray &block)
{
    if (block.size() != HeaderBlockSize)
        return false;
    const quint32 crc = qFromLittleEndian<quint32>(block.constData() + 4);
    return qFromLittleEndian<quint32>(block.constData() + 8) == quint32(~crc);
}

} // namespace

QByteArray dataUnderHeader(const ImagePlacement &first)
{
    const qint64 covered = qMin(first.size, HeaderEnd);
    if (covered <= HeaderOffset)
        return QByteArray();
    const std::unique_ptr<ImageSource> source
            = openImageSource(first.path, first.decoded, first.fileOffset);
    QByteArray head(int(covered), Qt::Uninitialized);
    if (!source || !source->read(head.data(), covered))
        return QByteArray();
    const QByteArray block = head.mid(int(HeaderOffset));
    if (allBytesAre(block, '\xFF') || allBytesAre(block, '\0') || isStampedHeader(block))
        return QByteArray();
    return block;
}
