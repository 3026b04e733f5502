#ifndef UF2SINK_H
#define UF2SINK_H

#include "formats/addressedsink.h"
#include "formats/sinkoptions.h"

#include "io/byterange.h"

#include <QByteArray>
#include <QVector>

class QIODevice;

// UF2: every 256-aligned 256 bytes of the address space that receive a byte become a block,
// numbered in order, with the family's ID; bytes of a block that receive none are the fill.
// Bytes left out (skip) make no block of their own.
class Uf2Sink : public AddressedSink
{
public:
    Uf2Sink(QIODevice &device, const SinkOptions &options);
    // Counts the blocks, which every block states.
    void prepare(const QVector<ByteRange> &ranges) override;
    bool write(const char *data, qint64 length) override;
    void skip(qint64 length) override { address += quint64(length); }
    // Writes the last block; false too when the blocks written are not the number stated.
    bool finish() override;
    // A block keeps its place whatever its payload: the watched bytes are written again there.
    void watch(const QVector<ByteRange> &ranges) override;
    bool rewrite(const ByteRange &range, const QByteArray &bytes) override;

private:
    void moveToBlockOf(quint64 at);
    void appendBlock();
    bool writeOut();

    QIODevice &device;
    const SinkOptions options;
    QByteArray payload; // of the block being filled
    quint64 blockAddress = 0;
    bool touched = false; // the block received a byte
    quint64 address;
    qint64 blockNumber = 0;
    qint64 blockCount = 0;
    QByteArray out;
    QVector<ByteRange> watchedRanges; // addresses
    QVector<QPair<quint64, qint64>> watchedBlocks; // their address and their place in the output
    bool failed = false;
};

#endif
