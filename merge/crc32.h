#ifndef CRC32_H
#define CRC32_H

#include <QtGlobal>

#include <array>
#include <cstdint>

// The reflected CRC-32 table of polynomial 0xEDB88320.
constexpr std::array<quint32, 256> makeCrc32Table()
{
    std::array<quint32, 256> table {};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 value = n;
        for (int step = 0; step < 8; ++step)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[n] = value;
    }
    return table;
}

constexpr std::array<quint32, 256> Crc32Table = makeCrc32Table();

// The image checksum starts with the register at 0 and applies no final inversion,
// so it differs from the common CRC-32 ("123456789" gives 0x2DFD2D88).
quint32 crc32UpdateBytewise(quint32 crc, const char *data, qint64 length);

// Same result as crc32UpdateBytewise for every register value, computed by ISA-L's folding code.
quint32 crc32Update(quint32 crc, const char *data, qint64 length);

// The checksum of two blocks one after the other, from the checksum of each and the length of
// the second, so that parts of a file can be checksummed apart and joined.
quint32 crc32Combine(quint32 first, quint32 second, qint64 secondLength);

#endif
