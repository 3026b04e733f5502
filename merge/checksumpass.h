#ifndef CHECKSUMPASS_H
#define CHECKSUMPASS_H

#include "merge/checksumrun.h"
#include "merge/storedchecksum.h"

#include <QVector>

// Takes the stored checksums of a layout in one pass over the image as it is before they are
// stored, and then gives each value as if those before it had been stored first.
class ChecksumPass
{
public:
    explicit ChecksumPass(QVector<StoredChecksum> checksums);

    // Takes in the piece of the image at offset: the checksummed bytes, and those to be replaced.
    void take(const char *piece, qint64 offset, qint64 length);

    // The values, in the order of the checksums, once every piece was taken.
    QVector<quint32> values() const;
    // The value of checksum index over the bytes as they were taken, and what lies where it goes:
    // what a check of an image that holds its values compares.
    quint32 takenValue(int index) const { return runs[index].value(); }
    QByteArray storedBytes(int index) const { return replaced[index]; }
    // The checksum of the header block (of an image of imageLength bytes) with the values stored,
    // from crc, taken over the image without them.
    quint32 headerCrcWithValues(quint32 crc, qint64 imageLength) const;

private:
    QVector<StoredChecksum> checksums;
    QVector<ChecksumRun> runs;
    QVector<QByteArray> replaced; // what lies where each value goes
};

// Writes values at their checksums' offsets in each piece that covers them.
void storeValues(const QVector<StoredChecksum> &checksums, const QVector<quint32> &values,
                 char *piece, qint64 offset, qint64 length);

#endif
