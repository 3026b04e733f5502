#ifndef TITXTSINK_H
#define TITXTSINK_H

#include "formats/textrecordsink.h"

// TI-TXT: an "@ADDR" line (upper-case hexadecimal, at least four digits) before the first line
// of bytes and wherever the addresses jump, lines of byte pairs separated by single spaces, and
// "q" at the end. It holds no start address.
class TiTxtSink : public TextRecordSink
{
public:
    using TextRecordSink::TextRecordSink;

protected:
    void appendRecord(quint64 address, const unsigned char *data, int length) override;
    void appendDataRecord(quint64 address, const unsigned char *data, int length) override;
    void appendEnd() override;
};

#endif
