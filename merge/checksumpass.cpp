/*
 * Feeds the image piece by piece to one running checksum per entry, while saving the bytes that
 * each value will overwrite. After the pass, each value is corrected arithmetically for the values
 * stored before it, so the image is not read again. The covered bytes must arrive once and in
 * ascending order, as a run depends on byte order. storeValues then writes the results into the
 * pieces.
 */
#include "merge/checksumpass.h"

#include <cstring>

namespace {

// The part of range inside the piece at offset, as [*begin, *end); false when none is.
bool overlap(const ByteRange &range, qint64 offset, qint64 length, qint64 *begin, qint64 *end)
{
    const ByteRange part = range.intersected({ offset, offset + length });
    *begin = part.begin;
    *end = part.end;
    return !part.isEmpty();
}

} // namespace

ChecksumPass::ChecksumPass(QVector<StoredChecksum> checksums)
    : checksums(std::move(checksums))
{
    for (const StoredChecksum &checksum : this->checksums) {
        runs.append(ChecksumRun(*checksum.algorithm));
        // Sized up front, as take copies into it by position.
        replaced.append(QByteArray(int(checksum.size()), '\0'));
    }
}

void ChecksumPass::take(const char *piece, qint64 offset, qint64 length)
{
    for (int i = 0; i < checksums.size(); ++i) {
        qint64 begin = 0;
        qint64 end = 0;
        if (overlap(checksums[i].range, offset, length, &begin, &end))
            runs[i].add(piece + (begin - offset), end - begin);
        // A value can straddle two pieces: with at = 10 and a cut at 12, the first piece fills
        // bytes 0 and 1 and the next goes on from byte 2.
        if (overlap(checksums[i].stored(), offset, length, &begin, &end))
            std::memcpy(replaced[i].data() + (begin - checksums[i].at), piece + (begin - offset),
                        size_t(end - begin));
    }
}

QVector<quint32> ChecksumPass::values() const
{
    QVector<quint32> values;
    for (int i = 0; i < checksums.size(); ++i) {
        const StoredChecksum &checksum = checksums[i];
        quint32 value = runs[i].value();
        // Only the stored bytes of earlier checksums can lie in the range, and wholly.
        for (int j = 0; j < i; ++j) {
            const ByteRange stored = checksums[j].stored();
            // values[j] is already final, since j < i. For a range ending at 100 and a stored
            // value ending at 24, the change moves on through 76 bytes.
            if (checksum.range.intersected(stored) == stored)
                value = checksum.algorithm->patch(value, replaced[j],
                                                  checksums[j].bytesOf(values[j]),
                                                  checksum.range.end - stored.end);
        }
        values.append(value);
    }
    return values;
}

quint32 ChecksumPass::headerCrcWithValues(quint32 crc, qint64 imageLength) const
{
    const QVector<quint32> stored = values();
    // Here the distance is measured to the end of the image, not to the end of a checksum's range.
    for (int i = 0; i < checksums.size(); ++i)
        crc = headerChecksum().patch(crc, replaced[i], checksums[i].bytesOf(stored[i]),
                                     imageLength - checksums[i].stored().end);
    return crc;
}

void storeValues(const QVector<StoredChecksum> &checksums, const QVector<quint32> &values,
                 char *piece, qint64 offset, qint64 length)
{
    for (int i = 0; i < checksums.size(); ++i) {
        qint64 begin = 0;
        qint64 end = 0;
        if (overlap(checksums[i].stored(), offset, length, &begin, &end))
            std::memcpy(piece + (begin - offset),
                        checksums[i].bytesOf(values[i]).constData() + (begin - checksums[i].at),
                        size_t(end - begin));
    }
}
