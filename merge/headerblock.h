#ifndef HEADERBLOCK_H
#define HEADERBLOCK_H

#include <QByteArray>

class QIODevice;

// The 12-byte block near the start of an image: length, CRC and inverted CRC, little-endian.
constexpr qint64 HeaderOffset = 372;
constexpr qint64 HeaderBlockSize = 12;
constexpr qint64 HeaderEnd = HeaderOffset + HeaderBlockSize;

// The placeholder state before the checksum is taken: every header byte below length becomes 0xFF.
void clearHeaderBlock(char *data, qint64 length);

// The 12 stamped bytes for an image of imageLength bytes with checksum crc.
QByteArray headerBlockBytes(quint32 imageLength, quint32 crc);

// Writes the stamped header into the first length bytes of data; bytes past length stay untouched.
void stampHeaderBlock(char *data, qint64 length, quint32 imageLength, quint32 crc);

// Copies the part of the 12-byte block that falls inside a piece of the stream starting at
// pieceOffset, and inside an image of imageLength bytes.
void overlayHeaderBlock(char *piece, qint64 pieceOffset, qint64 pieceLength,
                        const QByteArray &block, qint64 imageLength);

// How many header bytes fall inside an image of imageLength bytes.
qint64 headerBytesWithin(qint64 imageLength);

// Writes the part of the 12-byte block that falls inside an image of imageLength bytes at its
// place in device; true when there is no such part.
bool writeHeaderBlock(QIODevice &device, qint64 imageLength, const QByteArray &block);

#endif
