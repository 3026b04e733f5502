/*
 * Set arithmetic on lists of half-open ranges; both functions work on their own copy of the list.
 */
#include "io/byterange.h"

#include <algorithm>

QVector<ByteRange> subtractRanges(QVector<ByteRange> ranges, const QVector<ByteRange> &removed)
{
    for (const ByteRange &hole : removed) {
        QVector<ByteRange> rest;
        for (const ByteRange &part : ranges) {
            // Taking [4, 6) from [0, 10) leaves [0, 4) and [6, 10). qMin and qMax keep a hole that
            // lies wholly outside the part from stretching it.
            if (hole.begin > part.begin)
                rest.append({ part.begin, qMin(part.end, hole.begin) });
            if (hole.end < part.end)
                rest.append({ qMax(part.begin, hole.end), part.end });
        }
        ranges = rest;
    }
    return ranges;
}

QVector<ByteRange> joinRanges(QVector<ByteRange> ranges)
{
    std::sort(ranges.begin(), ranges.end());
    QVector<ByteRange> joined;
    for (const ByteRange &range : ranges) {
        if (range.isEmpty())
            continue;
        // After the sort by begin, a range can only meet the last joined one: [0, 4) and [4, 8)
        // become [0, 8).
        if (!joined.isEmpty() && range.begin <= joined.last().end)
            joined.last().end = qMax(joined.last().end, range.end);
        else
            joined.append(range);
    }
    return joined;
}
