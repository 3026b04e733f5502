#ifndef FLASHLAYOUT_H
#define FLASHLAYOUT_H

#include "io/byterange.h"

#include <QString>
#include <QVector>

#include <optional>

// A named region of a flash layout, at output addresses (base + offset).
struct FlashRegion
{
    QString name;
    ByteRange range;
    int line = 0;
    // ESP-IDF's Type, SubType and Flags columns, kept for the report; empty in the plain form.
    QString type;
    QString subType;
    QString flags;
};

enum class LayoutFileProblem {
    Unreadable, // the file cannot be read, or is too large for a layout
    Columns, // a line is neither "name, offset, size" nor ESP-IDF's six columns
    Offset, // the offset does not parse
    Size, // the size does not parse, or is 0
    FirstOffsetEmpty, // the plain form's first region gives no offset
    PastAddresses, // the region ends past the 32-bit address range
    Duplicate, // the name was given on otherLine already
    Overlap, // the region overlaps the one on otherLine
    NoRegions, // the file holds no region at all
    // The faults ESP-IDF finds in its own table, at the same rows:
    Flag, // a flag other than encrypted and readonly
    NoPrimaryBootloader, // a bootloader row, placed or sized by the primary bootloader's offset,
                         // which is not given
    NoRecoveryBootloader, // the recovery bootloader's row, whose offset is not given
    NoBootloaderRoom, // the primary bootloader does not start below value, the table's offset
    SizeEnd, // a negative size ends the region at value, not above its offset
    Misaligned, // the region's offset is not a multiple of value, its type's alignment
    AppSizeMisaligned, // an app region's size is not a multiple of value
    BelowTable, // the region starts below value, the end of the partition table
    OutOfOrder // the region starts below value, the end of the region on otherLine
};

// A fault of a layout file at line (0: the file as a whole); text is the field at fault, or the
// name of the region. A fault found once a region was placed comes with that region.
struct LayoutFault
{
    LayoutFileProblem problem;
    int line = 0;
    QString text;
    int otherLine = 0;
    qint64 value = 0; // the alignment or the address that the region misses
};

// Where ESP-IDF's build, not its table, puts the partition table and the bootloaders: an
// ESP-IDF table places its partition_table and bootloader rows there.
struct EspIdfOffsets
{
    static constexpr qint64 DefaultPartitionTable = 0x8000;
    static constexpr qint64 PartitionTableSize = 0x1000;

    qint64 partitionTable = DefaultPartitionTable; // CONFIG_PARTITION_TABLE_OFFSET
    std::optional<qint64> primaryBootloader;
    std::optional<qint64> recoveryBootloader;
};

// The regions of a layout file, in the order of its lines, and its faults; a layout with
// faults is refused as a whole.
struct FlashLayout
{
    QVector<FlashRegion> regions;
    QVector<LayoutFault> faults;

    // The region of that name; nullptr when there is none.
    const FlashRegion *regionNamed(const QString &name) const;
    // The end of the region that ends last.
    qint64 end() const;
};

// Reads a layout from its text: one region a line, "name, offset, size" or ESP-IDF's
// "Name, Type, SubType, Offset, Size, Flags" (see espidftable.h); "#" starts a comment, and a
// first line that names those columns is skipped. In the plain form an empty offset means
// right after the region before.
FlashLayout parseFlashLayout(const QByteArray &text, const EspIdfOffsets &offsets = {});

// parseFlashLayout of the file at path; an Unreadable fault when it cannot be read.
FlashLayout readFlashLayout(const QString &path, const EspIdfOffsets &offsets = {});

#endif
