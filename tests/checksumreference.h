#ifndef CHECKSUMREFERENCE_H
#define CHECKSUMREFERENCE_H

#include <QByteArray>
#include <QVector>

#include <utility>

// The checksums worked out from their published parameters, bit by bit, for expected values.
namespace TestSupport {

// A checksum's parameters as the CRC catalogue writes them; poly 0 means a byte sum.
struct ChecksumParameters
{
    int width = 32;
    quint32 poly = 0;
    quint32 init = 0;
    bool reflected = false; // refin and refout
    quint32 xorout = 0;
    int wordSize = 1; // 4: each little-endian 32-bit word fed from its most significant byte
};

inline quint32 reflectBits(quint32 value, int width)
{
    quint32 mirrored = 0;
    for (int bit = 0; bit < width; ++bit)
        mirrored |= ((value >> bit) & 1u) << (width - 1 - bit);
    return mirrored;
}

// The catalogue's model bit by bit: each byte (mirrored when refin) enters at the top of the
// register, which shifts left through the polynomial; the register is mirrored when refout and
// XORed with xorout. A sum is the bytes added modulo 2^width.
inline quint32 referenceChecksum(QByteArray bytes, const ChecksumParameters &parameters)
{
    const int width = parameters.width;
    const quint64 mask = (quint64(1) << width) - 1;
    for (int i = 0; parameters.wordSize == 4 && i + 3 < bytes.size(); i += 4) {
        char *word = bytes.data() + i;
        std::swap(word[0], word[3]);
        std::swap(word[1], word[2]);
    }
    quint64 state = parameters.init;
    for (const char byte : bytes) {
        const quint32 value = quint8(byte);
        if (parameters.poly == 0) {
            state = (state + value) & mask;
            continue;
        }
        state ^= quint64(parameters.reflected ? reflectBits(value, 8) : value) << (width - 8);
        for (int bit = 0; bit < 8; ++bit)
            state = ((state >> (width - 1)) & 1) ? ((state << 1) ^ parameters.poly) & mask
                                                 : (state << 1) & mask;
    }
    if (parameters.poly != 0 && parameters.reflected)
        state = reflectBits(quint32(state), width);
    return quint32(state ^ parameters.xorout);
}

struct CatalogueRow {
    const char *name;
    ChecksumParameters parameters;
    quint32 check;
};

// The published parameters and check values, typed from the catalogue rather than read back.
const QVector<CatalogueRow> &catalogueRows()
{
    static const QVector<CatalogueRow> rows {
        { "crc32", { 32, 0x04C11DB7, 0xFFFFFFFF, true, 0xFFFFFFFF }, 0xCBF43926 },
        { "crc32-mpeg2", { 32, 0x04C11DB7, 0xFFFFFFFF, false, 0 }, 0x0376E6E7 },
        { "crc32-bzip2", { 32, 0x04C11DB7, 0xFFFFFFFF, false, 0xFFFFFFFF }, 0xFC891918 },
        { "crc32-cksum", { 32, 0x04C11DB7, 0, false, 0xFFFFFFFF }, 0x765E7680 },
        { "crc32c", { 32, 0x1EDC6F41, 0xFFFFFFFF, true, 0xFFFFFFFF }, 0xE3069283 },
        { "crc32-jamcrc", { 32, 0x04C11DB7, 0xFFFFFFFF, true, 0 }, 0x340BC6D9 },
        { "crc32-stm32", { 32, 0x04C11DB7, 0xFFFFFFFF, false, 0, 4 }, 0x081B46CA },
        { "header", { 32, 0x04C11DB7, 0, true, 0 }, 0x2DFD2D88 },
        { "crc16-ccitt-false", { 16, 0x1021, 0xFFFF, false, 0 }, 0x29B1 },
        { "crc16-xmodem", { 16, 0x1021, 0, false, 0 }, 0x31C3 },
        { "crc16-kermit", { 16, 0x1021, 0, true, 0 }, 0x2189 },
        { "crc16-modbus", { 16, 0x8005, 0xFFFF, true, 0 }, 0x4B37 },
        { "sum8", { 8, 0, 0, false, 0 }, 0xDD },
        { "sum16", { 16, 0, 0, false, 0 }, 0x01DD },
        { "sum32", { 32, 0, 0, false, 0 }, 0x000001DD },
    };
    return rows;
}

// The parameters of the algorithm of that name.
inline ChecksumParameters parametersOf(const QString &name)
{
    for (const CatalogueRow &row : catalogueRows()) {
        if (name == QLatin1String(row.name))
            return row.parameters;
    }
    return {};
}

} // namespace TestSupport

#endif
