/*
 * Encodes header, data and termination records through one routine, appendLine(), which puts the
 * hex pairs into the text buffer and sums them for the checksum as it goes.
 */
#include "formats/srecordsink.h"
#include "formats/hexdigits.h"

#include <QFileInfo>

namespace {

const unsigned char HeaderText[] = { 'q', 'u', 'o', 'r', 'v', 'e', 'l' };

} // namespace

int sRecordAddressBytesOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("s19"))
        return 2;
    return suffix == QLatin1String("s28") ? 3 : 4;
}

SRecordSink::SRecordSink(QIODevice &device, const SinkOptions &options)
    : TextRecordSink(device, options), addressBytes(options.sRecordAddressBytes)
{
}

void SRecordSink::appendStart()
{
    // The header has a 2-byte zero address whatever width the data records use.
    appendLine('0', 2, 0, HeaderText, int(sizeof HeaderText));
}

void SRecordSink::appendLine(char type, int addressLength, quint64 address,
                             const unsigned char *data, int length)
{
    char *out = room();
    *out++ = 'S';
    *out++ = type;
    // The count leaves itself out but includes the checksum: 4 address and 16 data bytes give 21,
    // written 15.
    const unsigned count = unsigned(addressLength + length + 1);
    unsigned sum = count;
    out = putHexByte(out, count);
    for (int shift = 8 * (addressLength - 1); shift >= 0; shift -= 8) {
        const unsigned byte = unsigned(address >> shift) & 0xFF;
        sum += byte;
        out = putHexByte(out, byte);
    }
    for (int i = 0; i < length; ++i) {
        sum += data[i];
        out = putHexByte(out, data[i]);
    }
    // Makes the low byte of the whole sum 0xFF: a sum of 0x1FE takes checksum 0x01.
    out = putHexByte(out, ~sum & 0xFF);
    advance(endLine(out));
}

void SRecordSink::appendDataRecord(quint64 address, const unsigned char *data, int length)
{
    appendLine(char('0' + addressBytes - 1), addressBytes, address, data, length);
}

void SRecordSink::appendEnd()
{
    // Widths 2, 3 and 4 give types 9, 8 and 7.
    appendLine(char('0' + 11 - addressBytes), addressBytes,
               start ? start->linear() : firstAddress, nullptr, 0);
}
