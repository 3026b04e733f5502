#ifndef PARALLELWRITE_H
#define PARALLELWRITE_H

#include "io/streamstatus.h"

class QFileDevice;
struct MergeLayout;

// Writes the merged image of a checked layout into device, a regular file opened for writing,
// on up to eight threads. Each takes a share of the image, reads the bytes of the inputs it
// covers (a text input's records again), writes the layout's fill byte everywhere else, and
// writes each piece at its offset, so no share waits for another. *crc receives the checksum
// of what device then holds, with the header block as 0xFF.
StreamStatus writeLayoutInParallel(const MergeLayout &layout, QFileDevice &device,
                                   const Progress &progress, quint32 *crc, int *failedImage);

#endif
