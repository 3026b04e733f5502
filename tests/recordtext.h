#ifndef RECORDTEXT_H
#define RECORDTEXT_H

#include <QByteArray>
#include <QVector>

#include <algorithm>

// Intel HEX, S-record, TI-TXT and VMEM text worked out from the formats, for the tests' inputs
// and the outputs they expect.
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

// TI-TXT of segments that lie apart: "@" and the address in at least four upper-case digits
// before each, its bytes as pairs separated by single spaces, a line ending wherever the next
// address is a multiple of recordBytes counted from its 64 KiB segment's start, and "q".
inline QByteArray tiTxtOf(const QVector<Segment> &segments, int recordBytes = 16,
                          const QByteArray &eol = "\n")
{
    QByteArray text;
    for (const Segment &segment : segments) {
        text += '@' + QByteArray::number(segment.address, 16).toUpper().rightJustified(4, '0') + eol;
        QByteArray line;
        for (int i = 0; i < segment.bytes.size(); ++i) {
            line += (line.isEmpty() ? "" : " ") + hexOf(segment.bytes.mid(i, 1));
            const quint32 next = segment.address + quint32(i) + 1;
            if ((next & 0xFFFF) % quint32(recordBytes) == 0 || i + 1 == segment.bytes.size()) {
                text += line + eol;
                line.clear();
            }
        }
    }
    return text + "q" + eol;
}

// VMEM of runs at offsets from the base that lie apart: "@" and the word address in eight
// upper-case digits before each, its words of wordBytes bytes big-endian and separated by single
// spaces, a line ending wherever the next offset is a multiple of recordBytes.
inline QByteArray vmemOf(const QVector<Segment> &runs, int wordBytes, int recordBytes = 16)
{
    QByteArray text;
    for (const Segment &run : runs) {
        text += '@' + QByteArray::number(run.address / quint32(wordBytes), 16).toUpper().rightJustified(8, '0') + '\n';
        QByteArray line;
        for (int i = 0; i < run.bytes.size(); i += wordBytes) {
            line += (line.isEmpty() ? "" : " ") + hexOf(run.bytes.mid(i, wordBytes));
            const quint32 next = run.address + quint32(i + wordBytes);
            if (next % quint32(recordBytes) == 0 || i + wordBytes >= run.bytes.size()) {
                text += line + '\n';
                line.clear();
            }
        }
    }
    return text;
}

// The bytes with every word of wordBytes bytes turned round.
inline QByteArray swappedWords(QByteArray bytes, int wordBytes)
{
    for (int at = 0; at + wordBytes <= bytes.size(); at += wordBytes)
        std::reverse(bytes.begin() + at, bytes.begin() + at + wordBytes);
    return bytes;
}

} // namespace TestSupport

#endif
