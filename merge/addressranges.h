#ifndef ADDRESSRANGES_H
#define ADDRESSRANGES_H

#include "io/byterange.h"

#include <QVector>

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
