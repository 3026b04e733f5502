#ifndef SINGLEPASSMERGE_H
#define SINGLEPASSMERGE_H

#include "imagestream.h"
#include "mergeplan.h"

struct MergeOutcome
{
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1; // the image being read when a read failed
    qint64 length = 0;
    quint32 crc = 0;
    QVector<qint64> sizes; // bytes taken from each image
};

// Writes the merged image of a checked layout in one pass: the checksum is taken on the way
// and the header block patched before the atomic commit, so an existing output is replaced
// only by a complete image.
MergeOutcome mergeImages(const MergeLayout &layout, const QString &outputPath);

#endif
