#ifndef ADDRESSEDSINK_H
#define ADDRESSEDSINK_H

#include "io/byterange.h"
#include "io/imagesink.h"

#include <QVector>

// A sink whose output carries the address of every byte (text records, UF2 blocks), so that it
// can leave bytes out: a sparse output leaves the fill to the erased flash.
class AddressedSink : public ImageSink
{
public:
    // Told before the first byte the offsets (from the first address) that will receive bytes,
    // ascending and apart, so that a format stating its size up front (UF2 numbers its blocks)
    // counts it here; the rest are skipped.
    virtual void prepare(const QVector<ByteRange> &ranges) { Q_UNUSED(ranges) }
    // Leaves out the next length bytes: the output holds nothing for them.
    virtual void skip(qint64 length) = 0;
};

#endif
