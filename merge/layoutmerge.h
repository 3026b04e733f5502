#ifndef LAYOUTMERGE_H
#define LAYOUTMERGE_H

#include "formats/imageformat.h"
#include "merge/imagestream.h"
#include "merge/mergeoutcome.h"
#include "merge/mergeplan.h"

class OutputTarget;
class QFileDevice;

// Where and how the merged image is written; sink.firstAddress is where an output with
// addresses puts offset 0.
struct MergeOutput
{
    QString path; // "-" for standard output
    ImageFormat format = ImageFormat::Binary;
    SinkOptions sink = {};
    bool sparse = false; // an output with addresses holds only the bytes the inputs supply
    int alignment = 1; // a sparse output's runs start and end on multiples of it (addresses)
    int byteSwap = 1; // every word of this many bytes is reversed, last, for the programmer
    // The target opened already, into which the inputs were decoded; null to open path.
    OutputTarget *target = nullptr;
};

// Writes the merged image of a checked layout: the one read, edit, checksum and emit of every
// byte, with three ends. A raw image into a regular file takes each byte at its offset (see
// writeAtOffsets). A format of text records is encoded in pieces on several threads and
// handed to the output in order. Anything else (a pipe, a device, UF2, a sparse output,
// swapped words) takes the pieces in order, the words swapped after every other edit. On an
// output that seeks, the header block and the stored checksums' values are taken while the
// image is written and go over their place at the end (bytes, records or blocks keep their
// place whatever they hold); where the output cannot be gone back to (a pipe) or its format's
// sink cannot write those bytes again in place, a first pass over the image takes them, and
// progress counts each pass as half of the image. An input that changes meanwhile is a
// ShortRead; nothing of a failed or stopped merge is committed.
MergeOutcome mergeImages(const MergeLayout &layout, const MergeOutput &output,
                         const Progress &progress = {});

// Writes the merged image of a checked layout into file, a regular file open for writing, as a
// raw image at its offsets, with the header block stamped or, without stamp, left as 0xFF for
// a later stamp. An image whose file is file itself lies in place already. Nothing is committed.
MergeOutcome writeIntoFile(const MergeLayout &layout, QFileDevice &file, bool stamp,
                           const Progress &progress = {});

#endif
