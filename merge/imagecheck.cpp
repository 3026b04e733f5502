#include "imagecheck.h"
#include "headerblock.h"
#include "imagestream.h"

#include <QtEndian>

ImageCheck checkImage(const QString &path)
{
    ImageCheck check;
    // The first piece holds the whole header block whenever the file is long enough for one.
    const auto takeHeader = [&check](char *piece, qint64 offset, qint64 length) {
        if (offset != 0 || length < HeaderEnd)
            return;
        const char *header = piece + HeaderOffset;
        check.storedLength = qFromLittleEndian<quint32>(header);
        check.storedCrc = qFromLittleEndian<quint32>(header + 4);
        check.storedInvertedCrc = qFromLittleEndian<quint32>(header + 8);
        clearHeaderBlock(piece, length);
    };
    const StreamStatus status = checksumFile(path, takeHeader, &check.computedCrc, &check.size);
    check.readable = status == StreamStatus::Ok && check.size >= HeaderEnd;
    return check;
}
