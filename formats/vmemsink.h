#ifndef VMEMSINK_H
#define VMEMSINK_H

#include "formats/addressedsink.h"
#include "formats/sinkoptions.h"

#include <QByteArray>
#include <QString>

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
};

#endif
