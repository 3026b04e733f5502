#ifndef SRECORDSINK_H
#define SRECORDSINK_H

#include "formats/textrecordsink.h"

// The address bytes that an S-record output's name promises: 2 (S1) for .s19, 3 (S2) for .s28,
// else 4 (S3), as .s37, .srec and .mot take.
int sRecordAddressBytesOf(const QString &path);

// Motorola S-records: an S0 header, data records with 16-, 24- or 32-bit addresses (S1, S2 or
// S3) and the termination of the same width (S9, S8 or S7) that carries the start address, or
// the first address without one.
class SRecordSink : public TextRecordSink
{
public:
    SRecordSink(QIODevice &device, const SinkOptions &options);

protected:
    void appendDataRecord(quint64 address, const unsigned char *data, int length) override;
    void appendStart() override;
    void appendEnd() override;

private:
    void appendLine(char type, int addressLength, quint64 address, const unsigned char *data,
                    int length);

    const int addressBytes;
};

#endif
