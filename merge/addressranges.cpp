#include "merge/addressranges.h"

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
