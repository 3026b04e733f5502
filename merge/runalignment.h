#ifndef RUNALIGNMENT_H
#define RUNALIGNMENT_H

#include "merge/addressranges.h"
#include "merge/flashlayout.h"
#include "merge/mergeplan.h"

#include <optional>

// Whether --align takes count: a power of two from 2 to 4096.
bool isAlignment(int count);

// What --align and --byte-swap ask of an output, and the words its format may not cut.
struct AlignmentRules
{
    qint64 base = 0;
    bool sparse = false;
    int align = 1; // the runs of a sparse output start and end on multiples of it (addresses)
    int byteSwap = 1; // the words of this many bytes are reversed, counted from address 0
    int formatWord = 1; // the words of the output's format, counted from the base
    std::optional<qint64> flashSize; // in offsets
    AddressFilter filter; // --crop and --exclude, in addresses
};

enum class AlignmentProblem {
    None,
    SwapBase, // the base is not a multiple of the swapped words
    BelowBase, // a run's padding would start below the base
    PastFlash, // a run's padding would end past the flash size
    IntoRemoved, // a run's padding would fall where --crop or --exclude removed bytes
    RegionStart, // a region of --layout does not start on the alignment
    CutsWord // a run starts or ends inside a word of the output's format
};

struct AlignmentCheck
{
    AlignmentProblem problem = AlignmentProblem::None;
    ByteRange run; // in offsets: the run at fault, before it was aligned
    int region = -1; // the region at fault
};

// The alignment every run of the output is widened to: --align, and the swapped words, which
// must be whole, for a sparse output; 1 for a dense one, which is one run from offset 0.
int runAlignment(const AlignmentRules &rules);

// Ranges of offsets from base widened to whole multiples of alignment in addresses; those that
// then meet are joined.
QVector<ByteRange> alignedRanges(const QVector<ByteRange> &ranges, qint64 base, int alignment);

// The length of an image of length bytes once its last word is whole, which swapping needs
// and the header describes.
qint64 wholeWordsLength(qint64 length, int byteSwap);

// Checks the rules against a planned layout, the runs it writes and the regions of flash, in
// the order a user would fix them.
AlignmentCheck checkAlignment(const MergeLayout &layout, const AlignmentRules &rules,
                              const FlashLayout &flash);

#endif
