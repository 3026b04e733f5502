/*
 * Finds long runs of fill by walking the images in layout order, testing the gap before each
 * against the end of the one before, then its decoded holes, so the images must come in ascending
 * order of start.
 */
#include "merge/farfill.h"
#include "formats/sparseimage.h"
#include "merge/mergeplan.h"

namespace {

constexpr qint64 FarFillBytes = qint64(16) << 20;

qint64 suppliedBytes(const MergeLayout &layout)
{
    qint64 bytes = 0;
    for (const ImagePlacement &image : layout.images)
        bytes += image.decoded ? image.decoded->dataBytes() : image.size;
    for (const ByteRange &range : layout.cleared)
        bytes -= range.size();
    return bytes;
}

} // namespace

QVector<FarFill> farFills(const MergeLayout &layout)
{
    const qint64 supplied = suppliedBytes(layout);
    QVector<FarFill> far;
    const auto keepFar = [&far, supplied](int image, qint64 from, qint64 to) {
        // Both tests are strict: 20 MiB of fill is far beside 19 MiB supplied, but not beside 20.
        if (to - from > FarFillBytes && to - from > supplied)
            far.append({ image, from, to });
    };
    qint64 end = 0;
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        if (image.start > end)
            keepFar(i, end, image.start);
        // A file of millions of short records has millions of holes; few of them are far.
        if (image.decoded) {
            // Holes come as addresses: with lowest 0x08000000 and start 0x10000, one at 0x08004000
            // lands at offset 0x14000.
            const qint64 shift = image.start - qint64(image.decoded->lowest());
            image.decoded->forEachHole([&](const ByteRange &hole) {
                keepFar(i, hole.begin + shift, hole.end + shift);
            });
        }
        end = image.start + image.size;
    }
    return far;
}
