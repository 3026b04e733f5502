#include "merge/storedchecksum.h"

QByteArray StoredChecksum::bytesOf(quint32 value) const
{
    QByteArray bytes(int(size()), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        const int shift = 8 * (bigEndian ? bytes.size() - 1 - i : i);
        bytes[i] = char(value >> shift);
    }
    return bytes;
}

quint32 storedValue(const StoredChecksum &checksum, const QByteArray &bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const int shift = 8 * (checksum.bigEndian ? bytes.size() - 1 - i : i);
        value |= quint32(quint8(bytes[i])) << shift;
    }
    return value;
}
