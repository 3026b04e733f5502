#ifndef CHECKSUMCATALOGUE_H
#define CHECKSUMCATALOGUE_H

#include <QString>
#include <QVector>

enum class ChecksumKind {
    Crc, // a CRC in the catalogue's model: width, poly, init, refin = refout, xorout
    Sum // the byte sum modulo 2^width
};

// Moves a checksum register over length bytes: no init applied, no final xorout.
using ChecksumUpdate = quint32 (*)(quint32 state, const char *data, qint64 length);

// One checksum as the CRC catalogue describes it, with the routine that computes it. The
// register of a reflected CRC holds its bits reversed, as the table loops keep it.
struct ChecksumAlgorithm
{
    const char *name; // as the command line names it
    const char *title; // the catalogue's name, for the help
    ChecksumKind kind;
    int width;
    quint32 poly; // normal form, without the x^width term
    quint32 init;
    bool reflected; // refin and refout, equal for every algorithm here
    quint32 xorout;
    quint32 check; // of "123456789", or of the bytes 00..0F for a word-wise algorithm
    int wordSize; // 4: fed as little-endian 32-bit words, most significant byte first
    ChecksumUpdate update;

    quint32 mask() const { return width == 32 ? 0xFFFFFFFFu : (1u << width) - 1; }
    // The register before the first byte, and the value it gives at the end.
    quint32 start() const;
    quint32 finish(quint32 state) const { return state ^ xorout; }
    // The checksum of two blocks one after the other, from the checksum of each (each begun
    // afresh) and the length of the second; for a word-wise algorithm the first block must be
    // whole words.
    quint32 combine(quint32 first, quint32 second, qint64 secondLength) const;
    // The checksum once the bytes in old, ending after bytes before the end of the covered range,
    // read as the bytes in replaced; a word-wise range must have its words aligned to the end.
    quint32 patch(quint32 value, const QByteArray &old, const QByteArray &replaced,
                  qint64 after) const;
    // Digits of the value in hexadecimal: 2, 4 or 8.
    int hexDigits() const { return width / 4; }
};

// Every algorithm that --checksum and crc --algorithm know, in the order the help lists them.
const QVector<ChecksumAlgorithm> &checksumCatalogue();

// The algorithm of that name, in any case ("CRC32" is crc32); nullptr when there is none.
const ChecksumAlgorithm *checksumNamed(const QString &name);

// The CRC of the header block: CRC-32 with the register from 0 and no final inversion.
const ChecksumAlgorithm &headerChecksum();

// The names of every algorithm, joined by ", ", for a refusal.
QString checksumNames();

#endif
