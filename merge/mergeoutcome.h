#ifndef MERGEOUTCOME_H
#define MERGEOUTCOME_H

#include "io/streamstatus.h"

#include <QVector>

// How the write of a merged image ended.
struct MergeOutcome
{
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1; // the image being read when a read failed
    qint64 length = 0;
    quint32 crc = 0; // the checksum stamped into the header block; 0 without one
    QVector<quint32> checksums; // the values of the layout's stored checksums, in its order
};

#endif
