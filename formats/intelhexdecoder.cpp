/*
 * Decodes Intel HEX a line at a time: take checks the record's frame, then adds its data, moves
 * the address base, notes a start address or ends a part. The base (upperAddress) and the wrap
 * rule (segmented) last from line to line, so lines must come in file order.
 */
#include "formats/intelhexdecoder.h"
#include "formats/hexdigits.h"

#include <QtEndian>

namespace {

enum RecordType { Data = 0, End = 1, SegmentAddress = 2, StartSegment = 3, LinearAddress = 4,
                  StartLinear = 5 };

// The fixed data length of every record type but Data; -1 for an unknown type.
int fixedLengthOf(int type)
{
    switch (type) {
    case End:
        return 0;
    case SegmentAddress:
    case LinearAddress:
        return 2;
    case StartSegment:
    case StartLinear:
        return 4;
    default:
        return -1;
    }
}

constexpr quint64 SegmentSize = 0x10000;

} // namespace

// In segmented mode, 4 bytes at offset 0xFFFE split: beforeWrap is 2, so two go to upperAddress +
// 0xFFFE and two to upperAddress itself. In linear mode beforeWrap equals length, so nothing
// wraps.
ReadProblem IntelHexDecoder::addRecordData(quint64 offset, const unsigned char *data, int length)
{
    const qint64 beforeWrap = segmented ? qint64(SegmentSize - offset) : length;
    if (beforeWrap >= length)
        return addData(upperAddress + offset, data, length);
    const ReadProblem why = addData(upperAddress + offset, data, int(beforeWrap));
    return why.isNone() ? addData(upperAddress, data + beforeWrap, length - int(beforeWrap),
                                  int(beforeWrap))
                        : why;
}

// Tests the two type digits first, so most lines cost no decoding; ":020000040800F2" has "04" at
// positions 7 and 8. The full check then keeps a damaged record from starting a chunk.
bool IntelHexDecoder::startsChunk(const char *line, int length) const
{
    RecordBytes record;
    return length >= 9 && line[7] == '0' && (line[8] == '2' || line[8] == '4')
            && isIntelHexFrame(line, length, &record)
            && (record.bytes[3] == SegmentAddress || record.bytes[3] == LinearAddress);
}

ReadProblem IntelHexDecoder::take(const char *line, int length)
{
    RecordBytes record;
    ReadProblem why;
    if (!isIntelHexFrame(line, length, &record, &why))
        return why;

    // The frame check guarantees at least 5 bytes (count, two of offset, type, checksum), so these
    // reads are in range and dataLength is never negative.
    const int type = record.bytes[3];
    const unsigned char *data = record.bytes + 4;
    const int dataLength = record.count - 5;
    const quint64 offset = quint64(record.bytes[1]) << 8 | record.bytes[2];
    if (type == Data)
        return addRecordData(offset, data, dataLength);
    const QString typeText = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0'));
    // Must come before the length test, which would report an unknown type's -1 as a wrong length.
    if (fixedLengthOf(type) < 0)
        return readProblem(ReadProblemCode::UnknownRecordType, { typeText });
    if (dataLength != fixedLengthOf(type))
        return readProblem(ReadProblemCode::WrongDataLength, { typeText });
    if (type != End && offset != 0)
        return readProblem(ReadProblemCode::AddressFieldNotZero, { typeText });
    if (type == End) {
        // A file joined after this one starts from address 0, as every file does.
        upperAddress = 0;
        segmented = false;
        endHere();
    }
    if (type == StartSegment || type == StartLinear)
        startAt({ qFromBigEndian<quint32>(data), type == StartSegment });
    if (type != SegmentAddress && type != LinearAddress)
        return {};
    const quint64 value = quint64(data[0]) << 8 | data[1];
    segmented = type == SegmentAddress;
    // Type 02 with 0x1000 gives 0x10000; type 04 with 0x0800 gives 0x08000000.
    upperAddress = segmented ? value << 4 : value << 16;
    return {};
}
