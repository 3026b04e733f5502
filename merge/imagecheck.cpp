#include "merge/imagecheck.h"
#include "formats/sparseimage.h"
#include "merge/filechecksum.h"
#include "merge/headerblock.h"
#include "merge/mergeplan.h"

#include <QtEndian>

qint64 decodedImageLength(const SparseImage &image)
{
    if (image.span() < HeaderEnd)
        return image.span();
    char header[HeaderEnd];
    image.read(0, header, HeaderEnd);
    const qint64 stored = qFromLittleEndian<quint32>(header + HeaderOffset);
    return qBound(image.span(), stored, MaxImageLength);
}

ImageCheck checkImage(const QString &path, qint64 size, std::shared_ptr<const SparseImage> decoded)
{
    ImageCheck check;
    check.size = size;
    // The first piece holds the whole header block whenever the image is long enough for one.
    // Only the piece at offset 0 is written to, so the segments' threads never share a field.
    const auto takeHeader = [&check](char *piece, qint64 offset, qint64 length) {
        if (offset != 0 || length < HeaderEnd)
            return;
        const char *header = piece + HeaderOffset;
        check.storedLength = qFromLittleEndian<quint32>(header);
        check.storedCrc = qFromLittleEndian<quint32>(header + 4);
        check.storedInvertedCrc = qFromLittleEndian<quint32>(header + 8);
        clearHeaderBlock(piece, length);
    };
    check.readable = size >= HeaderEnd
            && checksumInput(path, std::move(decoded), size, takeHeader, &check.computedCrc)
                    == StreamStatus::Ok;
    return check;
}
