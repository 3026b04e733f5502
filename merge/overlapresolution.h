#ifndef OVERLAPRESOLUTION_H
#define OVERLAPRESOLUTION_H

#include "io/streamstatus.h"
#include "formats/decodeoptions.h"
#include "merge/mergeplan.h"

// Offsets whose bytes both images (indexes into the layout) supply.
struct ImageOverlap
{
    int earlier;
    int later;
    ByteRange range;
};

// A layout whose images may overlap, turned into one whose pieces do not: each offset keeps
// the bytes of the last input that supplies it, and an image split by another's bytes becomes
// a piece on either side, so that the merge streams them in order.
struct OverlapResolution
{
    MergeLayout layout;
    QVector<ImageOverlap> overlaps; // in the order of the inputs
    StreamStatus status = StreamStatus::Ok; // a failed read of the compared bytes
    int failedImage = -1;
    // Under Identical, the first difference: the overlap it lies in and its offset; -1 for none.
    int differentOverlap = -1;
    qint64 differentOffset = -1;
};

// Resolves the overlaps of layout under the Identical or Replace policy. A layout without
// overlaps comes back as it is, so that raw files still move inside the kernel.
OverlapResolution resolveOverlaps(const MergeLayout &layout, OverlapPolicy policy);

#endif
