#ifndef VMEMSINK_H
#define VMEMSINK_H

#include "formats/addressedsink.h"
#include "formats/sinkoptions.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

class QIODevice;

// Why a VMEM output cannot be written with options: lines that would cut a word. Empty when
// it can.
QString vmemSinkProblem(const SinkOptions &options);

// The bytes of one word of a VMEM output: --vmem-width, 8 bits by default.
int vmemOutputWordBytes(const SinkOptions &options);

// Verilog VMEM, as $readmemh reads it: an "@ADDR" line (the word address from firstAddress,
// eight upper-case digits) at the start of every run of bytes, then words of the width,
// big-endian and separated by single spaces, recordBytes bytes to a full line, lines cut
// where the offset from firstAddress is a multiple of recordBytes. A run that starts or ends
// inside a word cannot be written: the write fails.
class VmemSink : public AddressedSink
{
public:
    VmemSink(QIODevice &device, const SinkOptions &options);
    bool write(const char *data, qint64 length) override;
    void skip(qint64 length) override;
    bool finish() override;
    // A byte's pair of digits keeps its place whatever the byte: the watched ones are written
    // again there.
    void watch(const QVector<ByteRange> &ranges) override;
    bool rewrite(const ByteRange &range, const QByteArray &bytes) override;

private:
    void startRun();
    void endRun();
    void endLine();
    bool writeText();

    QIODevice &device;
    const int wordBytes;
    const int recordBytes;
    const bool crlf;
    QByteArray text;
    qint64 offset = 0; // of the next byte, from firstAddress
    bool inRun = false;
    int onLine = 0; // bytes on the line being written
    bool failed = false;
    qint64 handed = 0; // the text handed to the device so far
    QVector<ByteRange> watched; // offsets, joined
    int nextWatched = 0; // the first of them that does not end before offset
    QVector<QPair<qint64, qint64>> places; // a watched offset and where its digits lie
};

#endif
