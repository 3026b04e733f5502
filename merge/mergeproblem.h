#ifndef MERGEPROBLEM_H
#define MERGEPROBLEM_H

#include "io/byterange.h"
#include "formats/readproblem.h"

#include <QString>

// Why a merge is refused: a code with its facts, which each front end words. image is the index
// of the input at fault (the same in the layout), other the image, region or checksum it
// meets, value and limit the numbers that do not fit, text what was typed or read.
enum class MergeProblemCode {
    None,
    Cancelled, // progress asked to stop while the inputs were read
    LayoutUnreadable, // read: why the layout file cannot be read
    LayoutFaults, // the layout file's faults, in the plan's flash
    OffsetTooHigh, // text: an offset past MaxImageLength
    RegionNeedsLayout, // text: a region name without a layout
    UnknownRegion, // text: a name the layout has no region of
    InvalidOffset, // text: no offset at all
    InputUnreadable, // the input's own problem says why
    BelowBase, // value: the image's lowest address, limit: the base
    RegionBelowBase, // other: the region, limit: the base
    NothingKept, // --crop and --exclude leave nothing of the image
    FirstNotAtBase, // value: FIRST's start offset, limit: the base
    FirstRegionNotAtBase, // other: FIRST's region, limit: the base
    PadTooSmall, // value: the image's length, limit: the pad-to length
    OutOfOrder, // other: the image before it
    Overlap, // other: the image before it
    HeaderBlock, // starts inside the header block, which a short first image leaves open
    TooLarge, // the merged image would exceed MaxImageLength
    ShortForHeader, // value: the image's length, which ends before the header block does
    RegionOverflow, // other: the region, value: the bytes past its end
    RegionCrosses, // other: the region it reaches into
    PastFlash, // value: the bytes past the flash, limit: the flash size
    PaddingPastFlash, // value: the pad-to length, limit: the flash size
    PastAddressRange, // value: the last address, limit: the bits of the format's addresses
    StartPastRange, // value: the start address, limit: the bits
    OverlapUnreadable, // the image whose compared bytes cannot be read
    OverlapDiffers, // other: the earlier image, value: the offset of the first difference
    ChecksumOutsideImage, // image: the checksum; value: the image's length
    ChecksumOwnBytes, // image: the checksum
    ChecksumHeaderBlock, // image: the checksum
    ChecksumOverData, // image: the checksum
    ChecksumOtherStoredBytes, // image: the checksum, other: the checksum whose bytes it meets
    ChecksumNotWholeWords, // image: the checksum
    AlignSwapBase, // value: the base, not a multiple of the swapped words
    AlignBelowBase, // range: the run whose padding would start below the base
    AlignPastFlash, // range: the run whose padding would end past the flash, limit: its size
    AlignIntoRemoved, // range: the run whose padding would fall into removed bytes
    AlignRegionStart, // other: the region that does not start on the alignment
    AlignCutsWord, // range: the run that cuts a word of the format, value: the word's bytes
    Uf2NoFamily, // a UF2 output, and neither a family given nor one that the inputs carry
    Uf2SeveralFamilies, // the UF2 inputs carry more than one, and none is given
    OutputIsDirectory,
    OutputIsInput
};

struct MergeProblem
{
    MergeProblemCode code = MergeProblemCode::None;
    int image = -1;
    int other = -1;
    qint64 value = 0;
    qint64 limit = 0;
    QString text;
    ByteRange range; // in offsets
    ReadProblem read; // why a file cannot be read

    bool isNone() const { return code == MergeProblemCode::None; }
};

#endif
