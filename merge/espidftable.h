#ifndef ESPIDFTABLE_H
#define ESPIDFTABLE_H

#include "merge/flashlayout.h"

#include <QStringList>

// ESP-IDF's alignment of an app region's offset, and of every other offset and an app's size.
constexpr qint64 EspAppAlignment = 0x10000;
constexpr qint64 EspAlignment = 0x1000;

// The rows of an ESP-IDF partition table, "Name, Type, SubType, Offset, Size, Flags", taken in
// the order of their lines and placed and checked as ESP-IDF's build does:
// - fields after Flags are ignored;
// - the primary bootloader and partition_table rows lie where offsets says, whatever their
//   Offset and Size fields hold ("N/A"), and do not count in the order of the others; every
//   bootloader row runs for the room between the primary bootloader and the table, and the
//   recovery one lies at offsets' recovery offset;
// - an empty offset follows the row before, from the end of the partition table on, aligned up
//   to 0x10000 for an app and to 0x1000 for any other type;
// - a negative size ("-2M") ends the region at that address;
// - sizes take K and M on hexadecimal numbers too;
// - an offset below the row before it or the end of the table, an app offset that is not a
//   multiple of 0x10000, another that is not one of 0x1000, an app size that is not a multiple
//   of 0x1000 and an unknown flag are refused.
class EspIdfRows
{
public:
    explicit EspIdfRows(const EspIdfOffsets &offsets);

    // The region of the row of fields on line, or a fault; *region is set also with a fault
    // found after the row was placed.
    std::optional<LayoutFault> take(QStringList fields, int line,
                                    std::optional<FlashRegion> *region);

private:
    EspIdfOffsets offsets;
    qint64 lastEnd; // where the row before ends, of those in order
    int lastLine = 0; // its line; 0 for the partition table
};

#endif
