#ifndef ADDRESSRANGES_H
#define ADDRESSRANGES_H

#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

// A half-open range [first, second) of addresses or offsets.
using AddressRange = QPair<qint64, qint64>;

// "LO..HI", each a size as parseSize takes it; empty unless LO < HI.
std::optional<AddressRange> parseAddressRange(const QString &text);

// The parts of ranges outside every range of removed.
QVector<AddressRange> subtractRanges(QVector<AddressRange> ranges,
                                     const QVector<AddressRange> &removed);

// ranges sorted, with overlapping or touching ones joined and empty ones dropped.
QVector<AddressRange> joinRanges(QVector<AddressRange> ranges);

// What --crop and --exclude keep: an address inside some crop range (any, when there are none)
// and inside no exclude range.
struct AddressFilter
{
    QVector<AddressRange> crops;
    QVector<AddressRange> excludes;

    bool isEmpty() const { return crops.isEmpty() && excludes.isEmpty(); }
    // The kept parts of [from, to), ascending and apart.
    QVector<AddressRange> keptParts(qint64 from, qint64 to) const;
};

#endif
