/*
 * Writes Intel HEX lines into the buffer that room gives, and advance counts each finished line.
 * The upper address last written is remembered between records, so an address record is spent only
 * on a change.
 */
#include "formats/intelhexsink.h"
#include "formats/hexdigits.h"

#include <QtEndian>

void IntelHexSink::appendLine(int type, quint16 offset, const unsigned char *data, int length)
{
    char *out = room();
    *out++ = ':';
    unsigned sum = unsigned(length) + (offset >> 8) + (offset & 0xFF) + unsigned(type);
    out = putHexByte(out, unsigned(length));
    out = putHexByte(out, offset >> 8);
    out = putHexByte(out, offset & 0xFF);
    out = putHexByte(out, unsigned(type));
    for (int i = 0; i < length; ++i) {
        sum += data[i];
        out = putHexByte(out, data[i]);
    }
    // The checksum brings the sum of all bytes to 0 modulo 256: an end record sums to 1 and gets
    // FF. The outer mask turns 0x100 into 00 when the sum is already 0.
    out = putHexByte(out, (0x100 - (sum & 0xFF)) & 0xFF);
    advance(endLine(out));
}

void IntelHexSink::appendRecord(quint64 address, const unsigned char *data, int length)
{
    const qint64 upper = qint64(address >> 16);
    // Starting at -1, which no address yields, forces an address record before the first data,
    // even at upper address 0.
    if (upper != upperAddress) {
        const unsigned char value[2] = { static_cast<unsigned char>(upper >> 8),
                                         static_cast<unsigned char>(upper) };
        appendLine(4, 0, value, 2);
        upperAddress = upper;
    }
    appendDataRecord(address, data, length);
}

void IntelHexSink::appendDataRecord(quint64 address, const unsigned char *data, int length)
{
    appendLine(0, quint16(address & 0xFFFF), data, length);
}

void IntelHexSink::appendEnd()
{
    if (start) {
        unsigned char value[4];
        qToBigEndian<quint32>(start->value, value);
        appendLine(start->segmented ? 3 : 5, 0, value, 4);
    }
    appendLine(1, 0, nullptr, 0);
}
