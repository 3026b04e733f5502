#ifndef ADDRESSEDSINK_H
#define ADDRESSEDSINK_H

#include "io/byterange.h"
#include "io/imagesink.h"

#include <QByteArray>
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

    // For a format whose row says it can be written again in place: notes, before the first
    // byte, where the bytes at the offsets of ranges will lie in the output, so that rewrite()
    // can put others there once the rest is written. The header block and stored checksums
    // are filled in so, on an output that seeks.
    virtual void watch(const QVector<ByteRange> &ranges) { Q_UNUSED(ranges) }
    // Writes bytes at the offsets of range, which watch() was told of, where they lie, the same
    // length, after finish(); false when the output refuses them.
    virtual bool rewrite(const ByteRange &range, const QByteArray &bytes)
    {
        Q_UNUSED(range)
        Q_UNUSED(bytes)
        return false;
    }
};

#endif
