#ifndef SPARSEIMAGE_H
#define SPARSEIMAGE_H

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QVector>

#include <memory>

// The highest address of a hex, S-record or ELF file: their addresses are 32 bits.
constexpr qint64 MaxAddress = 0xFFFFFFFF;

// The widest a decoded file may be from its lowest to its highest address: no more than a
// signed 32-bit length, the most any image built from it can describe.
constexpr qint64 MaxDecodedSpan = 2147483647;

// The data records of a hex or S-record file: runs of bytes at their addresses. Memory follows
// the data, not the span, so a hole between a bootloader and its tables costs nothing.
class SparseImage
{
public:
    // Adds length bytes at address; false when one of them was added before.
    bool add(quint64 address, const char *data, qint64 length);

    bool isEmpty() const { return runs.isEmpty(); }
    quint64 lowest() const { return runs.firstKey(); }
    quint64 end() const { return runs.lastKey() + quint64(runs.last().size()); }
    qint64 span() const { return isEmpty() ? 0 : qint64(end() - lowest()); }

    // The bytes the runs hold, holes not counted.
    qint64 dataBytes() const;
    // The holes between the runs, as [from, to) address ranges in ascending order.
    QVector<QPair<quint64, quint64>> holes() const;
    // A copy with only the bytes inside the [from, to) address ranges of keep.
    std::shared_ptr<SparseImage> keeping(const QVector<QPair<quint64, quint64>> &keep) const;

    // Bytes offset .. offset + length - 1 of the span from lowest(), holes as 0xFF.
    void read(qint64 offset, char *data, qint64 length) const;

private:
    QMap<quint64, QByteArray> runs;
};

#endif
