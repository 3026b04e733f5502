#include "merge/mergeplan.h"
#include "merge/headerblock.h"

std::optional<qint64> parseStartOffset(const QString &text)
{
    return parseNumber(text, MaxImageLength);
}

std::optional<qint64> parseAddress(const QString &text)
{
    return parseNumber(text, MaxAddress);
}

std::optional<qint64> parseSize(const QString &text)
{
    return parseNumber(text, MaxAddress, NumberUnits::KiloMega);
}

qint64 mergedLength(const MergeLayout &layout)
{
    qint64 end = layout.padTo;
    for (const ImagePlacement &image : layout.images)
        end = qMax(end, image.start + image.size);
    return end;
}

QVector<ByteRange> holesOf(const ImagePlacement &image)
{
    QVector<ByteRange> holes;
    if (!image.decoded)
        return holes;
    const qint64 shift = image.start - qint64(image.decoded->lowest());
    for (const ByteRange &hole : image.decoded->holes())
        holes.append(hole.shifted(shift));
    return holes;
}

bool isRawLayout(const MergeLayout &layout)
{
    if (!layout.cleared.isEmpty())
        return false;
    for (const ImagePlacement &image : layout.images) {
        if (image.decoded || !image.wholeFile)
            return false;
    }
    return true;
}

LayoutCheck checkLayout(const MergeLayout &layout, bool overlapsAllowed)
{
    for (int i = 0; i < layout.images.size(); ++i) {
        if (layout.images[i].size > MaxImageLength)
            return { LayoutProblem::TooLarge, i };
    }
    if (mergedLength(layout) > MaxImageLength)
        return { LayoutProblem::TooLarge, int(layout.images.size()) - 1 };
    for (int i = 1; !overlapsAllowed && i < layout.images.size(); ++i) {
        const ImagePlacement &previous = layout.images[i - 1];
        if (layout.images[i].start < previous.start)
            return { LayoutProblem::OutOfOrder, i };
        if (layout.images[i].start < previous.start + previous.size)
            return { LayoutProblem::Overlap, i };
    }
    // The header is stamped at 372 whatever lies there; only the first image or 0xFF may.
    for (int i = 1; layout.header && i < layout.images.size(); ++i) {
        if (layout.images[i].start < HeaderEnd)
            return { LayoutProblem::HeaderBlock, i };
    }
    return {};
}
