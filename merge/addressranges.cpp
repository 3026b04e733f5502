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

QVector<AddressRange> AddressFilter::keptParts(qint64 from, qint64 to) const
{
    QVector<AddressRange> kept;
    if (crops.isEmpty())
        kept.append({ from, to });
    for (const AddressRange &crop : crops) {
        if (qMax(from, crop.first) < qMin(to, crop.second))
            kept.append({ qMax(from, crop.first), qMin(to, crop.second) });
    }
    for (const AddressRange &exclude : excludes) {
        QVector<AddressRange> rest;
        for (const AddressRange &part : kept) {
            if (exclude.first > part.first)
                rest.append({ part.first, qMin(part.second, exclude.first) });
            if (exclude.second < part.second)
                rest.append({ qMax(part.first, exclude.second), part.second });
        }
        kept = rest;
    }
    // Overlapping crops give overlapping parts; join them.
    std::sort(kept.begin(), kept.end());
    QVector<AddressRange> joined;
    for (const AddressRange &part : kept) {
        if (part.first >= part.second)
            continue;
        if (!joined.isEmpty() && part.first <= joined.last().second)
            joined.last().second = qMax(joined.last().second, part.second);
        else
            joined.append(part);
    }
    return joined;
}
