#include "imagecheck.h"
#include "crc32.h"
#include "headerblock.h"
#include "imagestream.h"

#include <QFile>
#include <QtEndian>

ImageCheck checkImage(const QString &path)
{
    ImageCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < HeaderEnd)
        return check;
    check.size = file.size();
    QByteArray chunk(static_cast<int>(qMin(check.size, StreamPieceSize)), Qt::Uninitialized);
    for (qint64 offset = 0; offset < check.size;) {
        const qint64 piece = qMin(check.size - offset, StreamPieceSize);
        if (file.read(chunk.data(), piece) != piece)
            return check;
        if (offset == 0) {
            const char *header = chunk.constData() + HeaderOffset;
            check.storedLength = qFromLittleEndian<quint32>(header);
            check.storedCrc = qFromLittleEndian<quint32>(header + 4);
            check.storedInvertedCrc = qFromLittleEndian<quint32>(header + 8);
            clearHeaderBlock(chunk.data(), piece);
        }
        check.computedCrc = crc32Update(check.computedCrc, chunk.constData(), piece);
        offset += piece;
    }
    check.readable = true;
    return check;
}
