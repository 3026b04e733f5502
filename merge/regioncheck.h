#ifndef REGIONCHECK_H
#define REGIONCHECK_H

#include "merge/flashlayout.h"
#include "merge/mergeplan.h"

enum class RegionProblem {
    None,
    Overflow, // the image starts in the region and ends past it
    Crosses // the image starts outside the region and reaches into it, or spans several
};

struct RegionCheck
{
    RegionProblem problem = RegionProblem::None;
    int image = -1;
    int region = -1;
    qint64 excess = 0; // Overflow: the bytes past the region's end
};

// Checks every image, whose offset 0 is at address base, against the regions: an image put in
// a region (placedIn, a region's index per image or -1) must end inside it, and any other that
// touches a region must lie inside that one region. An image that touches none is free.
RegionCheck checkRegions(const FlashLayout &flash, const MergeLayout &layout, qint64 base,
                         const QVector<int> &placedIn);

// The addresses of the region that images fill, ascending and apart.
QVector<ByteRange> usedInRegion(const FlashRegion &region, const MergeLayout &layout, qint64 base);

#endif
