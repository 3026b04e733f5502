#include "merge/addressranges.h"

#include <algorithm>

QVector<ByteRange> subtractRanges(QVector<ByteRange> ranges, const QVector<ByteRange> &removed)
{
    for (const ByteRange &hole : removed) {
        QVector<ByteRange> rest;
        for (const ByteRange &part : ranges) {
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
        if (!joined.isEmpty() && range.begin <= joined.last().end)
            joined.last().end = qMax(joined.last().end, range.end);
        else
            joined.append(range);
    }
    return joined;
}

QVector<ByteRange> AddressFilter::keptParts(qint64 from, qint64 to) const
{
    const ByteRange whole { from, to };
    QVector<ByteRange> kept;
    if (crops.isEmpty())
        kept.append(whole);
    for (const ByteRange &crop : crops)
        kept.append(crop.intersected(whole));
    // Overlapping crops give overlapping parts; joining them also drops those outside [from, to).
    return subtractRanges(joinRanges(kept), excludes);
}
