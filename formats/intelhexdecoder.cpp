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

QString IntelHexDecoder::addRecordData(quint64 offset, const QByteArray &data)
{
    const qint64 beforeWrap = segmented ? qint64(SegmentSize - offset) : data.size();
    if (beforeWrap >= data.size())
        return addData(upperAddress + offset, data);
    const QString why = addData(upperAddress + offset, data.left(int(beforeWrap)));
    return why.isEmpty() ? addData(upperAddress, data.mid(int(beforeWrap))) : why;
}

QString IntelHexDecoder::take(const QByteArray &line)
{
    if (!line.startsWith(':'))
        return QStringLiteral("no ':' at the start of the record");
    QByteArray bytes;
    if (!decodeHexPairs(line.constData() + 1, line.size() - 1, &bytes))
        return QStringLiteral("not a sequence of hexadecimal digit pairs");
    if (bytes.size() < 5 || bytes.size() != static_cast<quint8>(bytes[0]) + 5)
        return QStringLiteral("the record's length does not match its byte count");
    if (byteSum(bytes) != 0)
        return wrongChecksum(bytes, quint8(bytes.back() - byteSum(bytes)));

    const int type = static_cast<quint8>(bytes[3]);
    const QByteArray data = bytes.mid(4, bytes.size() - 5);
    const quint64 offset = quint64(static_cast<quint8>(bytes[1])) << 8 | static_cast<quint8>(bytes[2]);
    if (type == Data)
        return addRecordData(offset, data);
    const QString typeText = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0'));
    if (fixedLengthOf(type) < 0)
        return QStringLiteral("unknown record type ") + typeText;
    if (data.size() != fixedLengthOf(type))
        return QStringLiteral("wrong data length for record type ") + typeText;
    if (type != End && offset != 0)
        return QStringLiteral("the address field of a type %1 record must be 0000").arg(typeText);
    if (type == End)
        endHere();
    if (type == StartSegment || type == StartLinear)
        startAt({ qFromBigEndian<quint32>(data.constData()), type == StartSegment });
    if (type != SegmentAddress && type != LinearAddress)
        return QString();
    const quint64 value = quint64(static_cast<quint8>(data[0])) << 8 | static_cast<quint8>(data[1]);
    segmented = type == SegmentAddress;
    upperAddress = segmented ? value << 4 : value << 16;
    return QString();
}
