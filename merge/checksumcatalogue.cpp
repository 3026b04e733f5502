#include "merge/checksumcatalogue.h"
#include "merge/crc32.h"

#include <QStringList>

#include <isa-l/crc.h>

#include <array>

namespace {

constexpr quint32 reflect(quint32 value, int width)
{
    quint32 mirrored = 0;
    for (int bit = 0; bit < width; ++bit)
        mirrored |= ((value >> bit) & 1u) << (width - 1 - bit);
    return mirrored;
}

constexpr std::array<quint32, 256> makeCrcTable(int width, quint32 poly, bool reflected)
{
    std::array<quint32, 256> table {};
    const quint32 top = 1u << (width - 1);
    const quint32 mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    const quint32 mirroredPoly = reflect(poly, width);
    for (quint32 n = 0; n < 256; ++n) {
        quint32 value = reflected ? n : n << (width - 8);
        for (int step = 0; step < 8; ++step) {
            if (reflected)
                value = (value & 1) ? (value >> 1) ^ mirroredPoly : value >> 1;
            else
                value = ((value & top) ? (value << 1) ^ poly : value << 1) & mask;
        }
        table[n] = value;
    }
    return table;
}

template <int Width, quint32 Poly, bool Reflected>
constexpr std::array<quint32, 256> CrcTable = makeCrcTable(Width, Poly, Reflected);

// The byte-at-a-time table loop, for the CRCs that ISA-L does not compute.
template <int Width, quint32 Poly, bool Reflected>
quint32 tableUpdate(quint32 state, const char *data, qint64 length)
{
    const auto &table = CrcTable<Width, Poly, Reflected>;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    constexpr quint32 mask = Width == 32 ? 0xFFFFFFFFu : (1u << Width) - 1;
    for (qint64 i = 0; i < length; ++i) {
        if (Reflected)
            state = (state >> 8) ^ table[(state ^ bytes[i]) & 0xFF];
        else
            state = ((state << 8) & mask) ^ table[((state >> (Width - 8)) ^ bytes[i]) & 0xFF];
    }
    return state;
}

template <int Width> quint32 sumUpdate(quint32 state, const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    quint64 sum = state;
    for (qint64 i = 0; i < length; ++i)
        sum += bytes[i];
    return quint32(sum & (Width == 32 ? 0xFFFFFFFFu : (1u << Width) - 1));
}

// ISA-L's non-reflected CRC-32 inverts the register on entry and on exit; inverting around the
// call leaves the plain register step.
quint32 normalCrc32Update(quint32 state, const char *data, qint64 length)
{
    return ~crc32_ieee(~state, reinterpret_cast<const unsigned char *>(data),
                       static_cast<uint64_t>(length));
}

// ISA-L's CRC-32C takes and returns the register as it is, and an int length.
quint32 crc32cUpdate(quint32 state, const char *data, qint64 length)
{
    constexpr qint64 MostAtOnce = qint64(1) << 30;
    auto *bytes = reinterpret_cast<unsigned char *>(const_cast<char *>(data));
    for (qint64 done = 0; done < length;) {
        const int piece = int(qMin(length - done, MostAtOnce));
        state = crc32_iscsi(bytes + done, piece, state);
        done += piece;
    }
    return state;
}

// The STM32 CRC unit takes 32-bit words, read little-endian from memory and shifted in from
// their most significant bit: the non-reflected CRC-32 of each 4-byte group reversed. Length is
// whole words.
quint32 wordwiseCrc32Update(quint32 state, const char *data, qint64 length)
{
    constexpr qint64 Batch = 4096;
    std::array<char, Batch> reversed;
    for (qint64 done = 0; done < length;) {
        const qint64 piece = qMin(length - done, Batch);
        for (qint64 i = 0; i < piece; i += 4) {
            for (int k = 0; k < 4; ++k)
                reversed[size_t(i + k)] = data[done + i + 3 - k];
        }
        state = normalCrc32Update(state, reversed.data(), piece);
        done += piece;
    }
    return state;
}

// Parameters and check values as the CRC catalogue (reveng.sourceforge.io/crc-catalogue)
// publishes them under each title; the sums and the header CRC are this tool's own.
const QVector<ChecksumAlgorithm> &catalogue()
{
    static const QVector<ChecksumAlgorithm> algorithms {
        { "crc32", "CRC-32/ISO-HDLC (zlib, Ethernet)", ChecksumKind::Crc, 32, 0x04C11DB7,
          0xFFFFFFFF, true, 0xFFFFFFFF, 0xCBF43926, 1, crc32Update },
        { "crc32-mpeg2", "CRC-32/MPEG-2", ChecksumKind::Crc, 32, 0x04C11DB7, 0xFFFFFFFF, false, 0,
          0x0376E6E7, 1, normalCrc32Update },
        { "crc32-bzip2", "CRC-32/BZIP2", ChecksumKind::Crc, 32, 0x04C11DB7, 0xFFFFFFFF, false,
          0xFFFFFFFF, 0xFC891918, 1, normalCrc32Update },
        { "crc32-cksum", "CRC-32/CKSUM (POSIX, without the length)", ChecksumKind::Crc, 32,
          0x04C11DB7, 0, false, 0xFFFFFFFF, 0x765E7680, 1, normalCrc32Update },
        { "crc32c", "CRC-32/ISCSI (CRC-32C)", ChecksumKind::Crc, 32, 0x1EDC6F41, 0xFFFFFFFF, true,
          0xFFFFFFFF, 0xE3069283, 1, crc32cUpdate },
        { "crc32-jamcrc", "CRC-32/JAMCRC", ChecksumKind::Crc, 32, 0x04C11DB7, 0xFFFFFFFF, true, 0,
          0x340BC6D9, 1, crc32Update },
        // CRC-32/MPEG-2 fed as the STM32 CRC unit reads words; its check is over 00..0F.
        { "crc32-stm32", "STM32 CRC unit at reset (CRC-32/MPEG-2 by words)", ChecksumKind::Crc, 32,
          0x04C11DB7, 0xFFFFFFFF, false, 0, 0x081B46CA, 4, wordwiseCrc32Update },
        { "header", "Quorvel header block", ChecksumKind::Crc, 32, 0x04C11DB7, 0, true, 0,
          0x2DFD2D88, 1, crc32Update },
        { "crc16-ccitt-false", "CRC-16/IBM-3740 (CCITT-FALSE)", ChecksumKind::Crc, 16, 0x1021,
          0xFFFF, false, 0, 0x29B1, 1, tableUpdate<16, 0x1021, false> },
        { "crc16-xmodem", "CRC-16/XMODEM", ChecksumKind::Crc, 16, 0x1021, 0, false, 0, 0x31C3, 1,
          tableUpdate<16, 0x1021, false> },
        { "crc16-kermit", "CRC-16/KERMIT", ChecksumKind::Crc, 16, 0x1021, 0, true, 0, 0x2189, 1,
          tableUpdate<16, 0x1021, true> },
        { "crc16-modbus", "CRC-16/MODBUS", ChecksumKind::Crc, 16, 0x8005, 0xFFFF, true, 0, 0x4B37,
          1, tableUpdate<16, 0x8005, true> },
        { "sum8", "byte sum modulo 2^8", ChecksumKind::Sum, 8, 0, 0, false, 0, 0xDD, 1,
          sumUpdate<8> },
        { "sum16", "byte sum modulo 2^16", ChecksumKind::Sum, 16, 0, 0, false, 0, 0x01DD, 1,
          sumUpdate<16> },
        { "sum32", "byte sum modulo 2^32", ChecksumKind::Sum, 32, 0, 0, false, 0, 0x000001DD, 1,
          sumUpdate<32> },
    };
    return algorithms;
}

quint32 byteSum(const QByteArray &bytes, quint32 mask)
{
    quint32 sum = 0;
    for (const char byte : bytes)
        sum += quint8(byte);
    return sum & mask;
}

} // namespace

namespace {

// Polynomials modulo poly in normal form: bit i is x^i.
quint32 timesX(const ChecksumAlgorithm &algorithm, quint32 value)
{
    const bool carry = (value >> (algorithm.width - 1)) & 1u;
    value = (value << 1) & algorithm.mask();
    return carry ? value ^ algorithm.poly : value;
}

quint32 multiplyModulo(const ChecksumAlgorithm &algorithm, quint32 a, quint32 b)
{
    quint32 product = 0;
    for (int bit = algorithm.width - 1; bit >= 0; --bit) {
        product = timesX(algorithm, product);
        if ((a >> bit) & 1u)
            product ^= b;
    }
    return product;
}

// The register after bytes zero bytes: state times x^(8 * bytes), the power found by squaring.
quint32 shiftState(const ChecksumAlgorithm &algorithm, quint32 state, qint64 bytes)
{
    quint32 square = 1;
    for (int step = 0; step < 8; ++step)
        square = timesX(algorithm, square);
    quint32 power = 1;
    for (quint64 n = quint64(bytes); n != 0; n >>= 1) {
        if (n & 1)
            power = multiplyModulo(algorithm, power, square);
        square = multiplyModulo(algorithm, square, square);
    }
    if (!algorithm.reflected)
        return multiplyModulo(algorithm, state, power);
    const quint32 normal = reflect(state, algorithm.width);
    return reflect(multiplyModulo(algorithm, normal, power), algorithm.width);
}

} // namespace

quint32 ChecksumAlgorithm::start() const
{
    return reflected ? reflect(init, width) : init;
}

quint32 ChecksumAlgorithm::combine(quint32 first, quint32 second, qint64 secondLength) const
{
    if (kind == ChecksumKind::Sum)
        return (first + second) & mask();
    // A CRC is affine in its data: what the first block leaves beyond a fresh start moves on
    // through the second block's length as through zeros.
    return shiftState(*this, first ^ xorout ^ start(), secondLength) ^ second;
}

quint32 ChecksumAlgorithm::patch(quint32 value, const QByteArray &old, const QByteArray &replaced,
                                 qint64 after) const
{
    if (kind == ChecksumKind::Sum)
        return (value - byteSum(old, mask()) + byteSum(replaced, mask())) & mask();
    // The change alone, padded out to whole words, gives the change of the register, which then
    // moves on through the bytes after it.
    const int tail = int(after % wordSize);
    const int head = (wordSize - (old.size() + tail) % wordSize) % wordSize;
    QByteArray delta(head, '\0');
    for (int i = 0; i < old.size(); ++i)
        delta.append(char(old[i] ^ replaced[i]));
    delta.append(QByteArray(tail, '\0'));
    return value ^ shiftState(*this, update(0, delta.constData(), delta.size()), after - tail);
}

const QVector<ChecksumAlgorithm> &checksumCatalogue()
{
    return catalogue();
}

const ChecksumAlgorithm *checksumNamed(const QString &name)
{
    for (const ChecksumAlgorithm &algorithm : catalogue()) {
        if (name.compare(QLatin1String(algorithm.name), Qt::CaseInsensitive) == 0)
            return &algorithm;
    }
    return nullptr;
}

const ChecksumAlgorithm &headerChecksum()
{
    static const ChecksumAlgorithm &header = *checksumNamed(QStringLiteral("header"));
    return header;
}

QString checksumNames()
{
    QStringList names;
    for (const ChecksumAlgorithm &algorithm : catalogue())
        names.append(QLatin1String(algorithm.name));
    return names.join(QStringLiteral(", "));
}
