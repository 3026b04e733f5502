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
    QVector<FarFill> gaps;
    qint64 end = 0;
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        if (image.start > end)
            gaps.append({ i, end, image.start });
        for (const ByteRange &hole : holesOf(image))
            gaps.append({ i, hole.begin, hole.end });
        end = image.start + image.size;
    }
    const qint64 supplied = suppliedBytes(layout);
    QVector<FarFill> far;
    for (const FarFill &gap : gaps) {
        const qint64 length = gap.to - gap.from;
        if (length > FarFillBytes && length > supplied)
            far.append(gap);
    }
    return far;
}
