#ifndef IMAGEPLACEMENT_H
#define IMAGEPLACEMENT_H

#include "merge/flashlayout.h"
#include "merge/mergeplan.h"
#include "cli/mergerequest.h"

// The layout of a request, the base that files with addresses are placed against, or why
// the request is refused.
struct PlacedImages
{
    MergeLayout layout;
    qint64 base = 0;
    std::optional<StartAddress> start; // --start, or FIRST's own
    QVector<ImageFormat> formats; // each image's, as it was read
    FlashLayout flash; // --layout's regions
    QVector<int> regions; // the region each image was put in by IMAGE@NAME, or -1
    QStringList typedPaths; // each image's path as typed, for the region messages
    QStringList typedOffsets; // each image's OFFSET or NAME after "@" as typed; empty for none
    MergeLayout streamed; // the layout as it is written: overlaps resolved into pieces
    // What reading the inputs warned of, and the overlaps that --overlap replace resolved.
    QStringList warnings;
    QVector<ImageOverlap> replaced; // under --overlap replace: the bytes a later input took
    QVector<QPair<QString, quint32>> uf2Families; // of each UF2 input that names one, by its name
    int alignment = 1; // what the runs of a sparse OUT start and end on, in addresses
    QString problem;
};

class StandardInput;

// Loads and places every input, then checks the layout, the padding, the flash size and the
// address range of the output. Nothing is written; standardInput keeps a "-" input's copy, and
// firstBytes, when given, is handed FIRST's data bytes if it is a hex or S-record file.
PlacedImages placeImages(const MergeRequest &request, StandardInput &standardInput,
                         ChunkBytesTaker *firstBytes = nullptr);

#endif
