#include "merge/crc32.h"

#include <isa-l/crc.h>

quint32 crc32UpdateBytewise(quint32 crc, const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qint64 i = 0; i < length; ++i)
        crc = (crc >> 8) ^ Crc32Table[(crc ^ bytes[i]) & 0xFF];
    return crc;
}

quint32 crc32Update(quint32 crc, const char *data, qint64 length)
{
    // ISA-L computes the common CRC-32, which inverts the register on entry and on exit;
    // inverting around the call undoes both.
    return ~crc32_gzip_refl(~crc, reinterpret_cast<const unsigned char *>(data),
                            static_cast<uint64_t>(length));
}

namespace {

// Polynomials over GF(2) as reflected 32-bit words: bit 31 is x^0, bit 0 is x^31.
quint32 multiplyModulo(quint32 a, quint32 b)
{
    quint32 product = 0;
    for (quint32 mask = 1u << 31; mask != 0; mask >>= 1) {
        if (a & mask)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x^(8 * bytes) modulo the polynomial, by squaring: the shift a block of that length applies.
quint32 byteShift(qint64 bytes)
{
    quint32 result = 1u << 31;
    quint32 square = 1u << 23; // x^8, one byte
    for (quint64 n = quint64(bytes); n != 0; n >>= 1) {
        if (n & 1)
            result = multiplyModulo(square, result);
        square = multiplyModulo(square, square);
    }
    return result;
}

} // namespace

quint32 crc32Combine(quint32 first, quint32 second, qint64 secondLength)
{
    // The register starts at 0 and is not inverted, so the checksum is linear in the data.
    return multiplyModulo(byteShift(secondLength), first) ^ second;
}
