#include "merge/imagecrop.h"
#include "formats/sparseimage.h"
#include "merge/mergeplan.h"

namespace {

bool cropDecoded(ImagePlacement &image, qint64 base, const QVector<ByteRange> &parts)
{
    // The decoded bytes sit at their own addresses; the image's offset 0 is its lowest one.
    const qint64 lowest = qint64(image.decoded->lowest());
    const qint64 shift = base + image.start - lowest;
    QVector<ByteRange> keep;
    for (const ByteRange &part : parts)
        keep.append(part.shifted(-shift));
    const std::shared_ptr<SparseImage> kept = image.decoded->keeping(keep);
    if (kept->isEmpty())
        return false;
    image.start += qint64(kept->lowest()) - lowest;
    image.size = kept->span();
    image.decoded = kept;
    return true;
}

void cropRaw(ImagePlacement &image, qint64 base, const QVector<ByteRange> &parts,
             QVector<ByteRange> *cleared)
{
    const qint64 from = base + image.start;
    const qint64 head = parts.first().begin - from;
    const qint64 end = parts.last().end - from;
    for (int i = 1; i < parts.size(); ++i)
        cleared->append({ parts[i - 1].end - base, parts[i].begin - base });
    image.wholeFile = image.wholeFile && head == 0 && end == image.size;
    image.fileOffset += head;
    image.start += head;
    image.size = end - head;
}

} // namespace

bool cropImage(ImagePlacement &image, qint64 base, const AddressFilter &filter,
               QVector<ByteRange> *cleared)
{
    if (filter.isEmpty())
        return true;
    const QVector<ByteRange> parts
            = filter.keptParts(base + image.start, base + image.start + image.size);
    if (parts.isEmpty())
        return false;
    if (image.decoded)
        return cropDecoded(image, base, parts);
    cropRaw(image, base, parts, cleared);
    return true;
}
