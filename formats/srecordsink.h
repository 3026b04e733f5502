#ifndef SRECORDSINK_H
#define SRECORDSINK_H

#include "formats/textrecordsink.h"

// Motorola S-records: an S0 header, S3 data records with 32-bit addresses and an S7
// termination that carries the start address, or the first address without one.
class SRecordSink : public TextRecordSink
{
public:
    SRecordSink(QIODevice &device, const SinkOptions &options);

protected:
    void appendRecord(quint64 address, const unsigned char *data, int length) override;
    void appendEnd() override;

private:
    void appendLine(char type, int addressLength, quint64 address, const unsigned char *data,
                    int length);
};

#endif
