#ifndef INTELHEXSINK_H
#define INTELHEXSINK_H

#include "formats/textrecordsink.h"

// Intel HEX: a linear address record (04) before the first data record and wherever the upper
// 16 address bits change, data records (00), the start address (05, or 03 as read) when there
// is one, and the end record.
class IntelHexSink : public TextRecordSink
{
public:
    using TextRecordSink::TextRecordSink;

protected:
    void appendRecord(quint64 address, const unsigned char *data, int length) override;
    void appendDataRecord(quint64 address, const unsigned char *data, int length) override;
    void appendEnd() override;

private:
    void appendLine(int type, quint16 offset, const unsigned char *data, int length);

    qint64 upperAddress = -1;
};

#endif
