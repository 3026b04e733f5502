#include "merge/regioncheck.h"

namespace {

RegionCheck checkImage(const FlashLayout &flash, const ByteRange &image, int index, int placedIn)
{
    for (int r = 0; r < flash.regions.size(); ++r) {
        const ByteRange &region = flash.regions[r].range;
        const bool starts = placedIn >= 0 ? r == placedIn : region.contains(image.begin);
        if (starts && image.end > region.end)
            return { RegionProblem::Overflow, index, r, image.end - region.end };
        if (!starts && placedIn < 0 && region.overlaps(image))
            return { RegionProblem::Crosses, index, r, 0 };
    }
    return {};
}

} // namespace

RegionCheck checkRegions(const FlashLayout &flash, const MergeLayout &layout, qint64 base,
                         const QVector<int> &placedIn)
{
    for (int i = 0; i < layout.images.size(); ++i) {
        const ByteRange addresses = layout.images[i].span().shifted(base);
        const RegionCheck check = checkImage(flash, addresses, i, placedIn.value(i, -1));
        if (check.problem != RegionProblem::None)
            return check;
    }
    return {};
}

QVector<ByteRange> usedInRegion(const FlashRegion &region, const MergeLayout &layout, qint64 base)
{
    QVector<ByteRange> used;
    for (const ImagePlacement &image : layout.images)
        used.append(image.span().shifted(base).intersected(region.range));
    return joinRanges(used);
}
