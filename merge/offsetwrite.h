#ifndef OFFSETWRITE_H
#define OFFSETWRITE_H

#include "io/streamstatus.h"

class QFileDevice;
struct MergeLayout;
struct MergeOutcome;

// Writes the merged image of a checked layout into file, a regular file open for writing, each
// byte at its offset, in any order: the bytes of raw files and of decoded copies inside the
// kernel where it can, their checksums taken from them on other threads meanwhile; bytes that
// lie in file where they belong already (a copy decoded into it, the scratch file's own start)
// are left as they are; the rest is read, checksummed and written in shares on several threads.
// The stored checksums' values and the header block go in last, the block stamped or, without
// stamp, left as 0xFF; the file is cut to the image's length. Progress counts the bytes written.
StreamStatus writeAtOffsets(const MergeLayout &layout, QFileDevice &file, bool stamp,
                            const Progress &progress, MergeOutcome &outcome);

#endif
