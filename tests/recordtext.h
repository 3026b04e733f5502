#ifndef RECORDTEXT_H
#define RECORDTEXT_H

#include <QByteArray>
#include <QVector>

// Intel HEX and S-record text worked out from the formats, for the tests' inputs.
namespace TestSupport {

// A run of bytes at an address, as a hex or S-record file holds it.
struct Segment
{
    quint32 address;
    QByteArray bytes;
};

inline QByteArray hexOf(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

// One Intel HEX record, worked out from the format: count, offset, type, data, two's
// complement checksum.
inline QByteArray intelRecord(int type, quint16 offset, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size())).append(char(offset >> 8)).append(char(offset)).append(char(type));
    bytes.append(data);
    quint8 sum = 0;
    for (const char byte : bytes)
        sum += quint8(byte);
    bytes.append(char(quint8(-sum)));
    return ':' + hexOf(bytes) + '\n';
}

// One S-record: count of what follows, address, data, ones' complement checksum.
inline QByteArray sRecord(char type, int addressLength, quint32 address, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(addressLength + data.size() + 1));
    for (int shift = 8 * (addressLength - 1); shift >= 0; shift -= 8)
        bytes.append(char(address >> shift));
    bytes.append(data);
    quint8 sum = 0;
    for (const char byte : bytes)
        sum += quint8(byte);
    bytes.append(char(quint8(~sum)));
    return QByteArray("S") + type + hexOf(bytes) + '\n';
}

// A plain Intel HEX file: 16 bytes per record, a linear address record at every 64 KiB.
inline QByteArray intelHexOf(const QVector<Segment> &segments)
{
    QByteArray text;
    qint64 upper = -1;
    for (const Segment &segment : segments) {
        for (int done = 0; done < segment.bytes.size();) {
            const quint32 address = segment.address + quint32(done);
            const int count = qMin<int>(16 - int(address % 16), segment.bytes.size() - done);
            if (qint64(address >> 16) != upper) {
                upper = address >> 16;
                text += intelRecord(4, 0, QByteArray(1, char(upper >> 8)) + char(upper));
            }
            text += intelRecord(0, quint16(address), segment.bytes.mid(done, count));
            done += count;
        }
    }
    return text + ":00000001FF\n";
}

inline QByteArray sRecordsOf(const QVector<Segment> &segments)
{
    QByteArray text = sRecord('0', 2, 0, "test");
    for (const Segment &segment : segments) {
        for (int done = 0; done < segment.bytes.size(); done += 16)
            text += sRecord('3', 4, segment.address + quint32(done), segment.bytes.mid(done, 16));
    }
    return text + sRecord('7', 4, segments.first().address, QByteArray());
}

} // namespace TestSupport

#endif
