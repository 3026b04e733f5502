#include "merge/addressranges.h"
#include "merge/mergeplan.h"

#include <algorithm>

std::optional<AddressRange> parseAddressRange(const QString &text)
{
    const int dots = text.indexOf(QLatin1String(".."));
    if (dots < 0)
        return std::nullopt;
    const std::optional<qint64> from = parseSize(text.left(dots));
    const std::optional<qint64> to = parseSize(text.mid(dots + 2));
    if (!from || !to || *from >= *to)
        return std::nullopt;
    return AddressRange { *from, *to };
}

QVector<AddressRange> subtractRanges(QVector<AddressRange> ranges,
                                     const QVector<AddressRange> &removed)
{
    for (const AddressRange &hole : removed) {
        QVector<AddressRange> rest;
        for (const AddressRange &part : ranges) {
            if (hole.first > part.first)
                rest.append({ part.first, qMin(part.second, hole.first) });
            if (hole.second < part.second)
                rest.append({ qMax(part.first, hole.second), part.second });
        }
        ranges = rest;
    }
    return ranges;
}

QVector<AddressRange> joinRanges(QVector<AddressRange> ranges)
{
    std::sort(ranges.begin(), ranges.end());
    QVector<AddressRange> joined;
    for (const AddressRange &range : ranges) {
        if (range.first >= range.second)
            continue;
        if (!joined.isEmpty() && range.first <= joined.last().second)
            joined.last().second = qMax(joined.last().second, range.second);
        else
            joined.append(range);
    }
    return joined;
}

QVector<AddressRange> AddressFilter::keptParts(qint64 from, qint64 to) const
{
    QVector<AddressRange> kept;
    if (crops.isEmpty())
        kept.append({ from, to });
    for (const AddressRange &crop : crops)
        kept.append({ qMax(from, crop.first), qMin(to, crop.second) });
    // Overlapping crops give overlapping parts; joining them also drops those outside [from, to).
    return subtractRanges(joinRanges(kept), excludes);
}
