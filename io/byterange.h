#ifndef BYTERANGE_H
#define BYTERANGE_H

#include <QVector>

// A half-open range [begin, end) of addresses or offsets.
struct ByteRange
{
    qint64 begin = 0;
    qint64 end = 0;

    qint64 size() const { return end - begin; }
    bool isEmpty() const { return end <= begin; }
    bool contains(qint64 at) const { return begin <= at && at < end; }
    bool overlaps(const ByteRange &other) const { return begin < other.end && other.begin < end; }
    // The part of this range inside other; empty when they do not overlap.
    ByteRange intersected(const ByteRange &other) const
    {
        return { qMax(begin, other.begin), qMin(end, other.end) };
    }
    ByteRange shifted(qint64 by) const { return { begin + by, end + by }; }

    bool operator==(const ByteRange &other) const
    {
        return begin == other.begin && end == other.end;
    }
    bool operator<(const ByteRange &other) const
    {
        return begin < other.begin || (begin == other.begin && end < other.end);
    }
};

// The parts of ranges outside every range of removed.
QVector<ByteRange> subtractRanges(QVector<ByteRange> ranges, const QVector<ByteRange> &removed);

// ranges sorted, with overlapping or touching ones joined and empty ones dropped.
QVector<ByteRange> joinRanges(QVector<ByteRange> ranges);

#endif
