#ifndef ORDEREDWRITE_H
#define ORDEREDWRITE_H

#include "io/streamstatus.h"
#include "merge/imagestream.h"

struct MergeLayout;
struct MergeOutcome;

// Walks the merged image of a checked layout through stream in order: its pieces are read on
// several threads, eight at a time, and taken by the stream on this one, so that what it does
// with them (edit, checksum, write) stays in turn.
StreamStatus streamPieces(PieceStream &stream, const MergeLayout &layout, int *failedImage);

// The first of two passes, for an output that the header and the stored checksums must lead:
// takes the values of the stored checksums into outcome, and the header's checksum with them
// stored when the layout has a header.
StreamStatus takeChecksums(const MergeLayout &layout, const Progress &progress,
                           MergeOutcome &outcome);

class ChecksumPass;

// Passes each piece to pass, for the stored checksums, before then.
PieceEdit takingChecksums(ChecksumPass &pass, const MergeLayout &layout, PieceEdit then);

// The edit of the pass that writes: cleared offsets filled, the values of outcome stored and
// the header block stamped with its checksum, or, with stampLater, left as 0xFF.
PieceEdit writingEdit(const MergeLayout &layout, const MergeOutcome &outcome, bool stampLater);

#endif
