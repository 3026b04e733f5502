#ifndef ADDRESSRANGES_H
#define ADDRESSRANGES_H

#include "io/byterange.h"

#include <QVector>

// The parts of ranges outside every range of removed.
QVector<ByteRange> subtractRanges(QVector<ByteRange> ranges, const QVector<ByteRange> &removed);

// ranges sorted, with overlapping or touching ones joined and empty ones dropped.
QVector<ByteRange> joinRanges(QVector<ByteRange> ranges);

// What --crop and --exclude keep: an address inside some crop range (any, when there are none)
// and inside no exclude range.
struct AddressFilter
{
    QVector<ByteRange> crops;
    QVector<ByteRange> excludes;

    bool isEmpty() const { return crops.isEmpty() && excludes.isEmpty(); }
    // The kept parts of [from, to), ascending and apart.
    QVector<ByteRange> keptParts(qint64 from, qint64 to) const;
};

#endif
