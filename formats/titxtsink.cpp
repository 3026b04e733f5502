/*
 * Writes TI-TXT lines into the text buffer of the base class: each line is put at room() and
 * counted by advance(), and an address line is added only where continuesRecords() says the
 * addresses jump.
 */
#include "formats/titxtsink.h"
#include "formats/hexdigits.h"

#include <algorithm>

void TiTxtSink::appendRecord(quint64 address, const unsigned char *data, int length)
{
    if (!continuesRecords(address)) {
        // Padding never shortens: 0x20 gives "@0020" and 0x12345 gives "@12345".
        const QByteArray line = QByteArray("@")
                + QByteArray::number(address, 16).toUpper().rightJustified(4, '0');
        char *out = room();
        std::copy(line.constBegin(), line.constEnd(), out);
        advance(endLine(out + line.size()));
    }
    appendDataRecord(address, data, length);
}

void TiTxtSink::appendDataRecord(quint64, const unsigned char *data, int length)
{
    char *out = room();
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            *out++ = ' ';
        out = putHexByte(out, data[i]);
    }
    advance(endLine(out));
}

void TiTxtSink::appendEnd()
{
    char *out = room();
    *out++ = 'q';
    advance(endLine(out));
}
