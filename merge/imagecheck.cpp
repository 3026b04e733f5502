#include "imagecheck.h"
#include "headerblock.h"
#include "imagesource.h"
#include "imagestream.h"

#include <QtEndian>

ImageCheck checkImage(const QString &path, qint64 size, std::shared_ptr<const SparseImage> decoded)
{
    ImageCheck check;
    check.size = size;
    // The first piece holds the whole header block whenever the image is long enough for one.
    const auto takeHeader = [&check](char *piece, qint64 offset, qint64 length) {
        if (offset != 0 || length < HeaderEnd)
            return;
        const char *header = piece + HeaderOffset;
        check.storedLength = qFromLittleEndian<quint32>(header);
        check.storedCrc = qFromLittleEndian<quint32>(header + 4);
        check.storedInvertedCrc = qFromLittleEndian<quint32>(header + 8);
        clearHeaderBlock(piece, length);
    };
    const std::unique_ptr<ImageSource> source = openImageSource(path, std::move(decoded));
    check.readable = source && size >= HeaderEnd
            && checksumImage(*source, size, takeHeader, &check.computedCrc) == StreamStatus::Ok;
    return check;
}
