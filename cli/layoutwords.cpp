#include "cli/layoutwords.h"
#include "io/numbertext.h"
#include "cli/formathelp.h"
#include "cli/imageplacement.h"

#include <algorithm>

namespace {

// "0x70650 (460368)".
QString countText(qint64 value)
{
    return QStringLiteral("%1 (%2)").arg(hexText(quint64(value))).arg(value);
}

// The regions come in the order of their lines, so a layout of many faults is not searched
// from its start for each.
const FlashRegion *regionOnLine(const FlashLayout &flash, int line)
{
    const auto region = std::lower_bound(
            flash.regions.cbegin(), flash.regions.cend(), line,
            [](const FlashRegion &region, int at) { return region.line < at; });
    return region != flash.regions.cend() && region->line == line ? region : nullptr;
}

// The faults that only ESP-IDF's table has.
QString espIdfFaultText(const LayoutFault &fault, const FlashLayout &flash)
{
    const FlashRegion *region = regionOnLine(flash, fault.line);
    switch (fault.problem) {
    case LayoutFileProblem::Flag:
        return QStringLiteral("unknown flag '%1' (ESP-IDF's flags are encrypted and readonly, "
                              "joined by ':')")
                .arg(fault.text);
    case LayoutFileProblem::NoPrimaryBootloader:
        return QStringLiteral("region '%1' is a bootloader row, which lies at or runs up from "
                              "the primary bootloader: give its address with "
                              "--primary-bootloader-offset ADDR")
                .arg(fault.text);
    case LayoutFileProblem::NoRecoveryBootloader:
        return QStringLiteral("region '%1' is the recovery bootloader: give its address with "
                              "--recovery-bootloader-offset ADDR")
                .arg(fault.text);
    case LayoutFileProblem::NoBootloaderRoom:
        return QStringLiteral("region '%1' is a bootloader row, as long as the room from "
                              "--primary-bootloader-offset up to the partition table at %2, "
                              "and there is none")
                .arg(fault.text, hexText(quint64(fault.value)));
    case LayoutFileProblem::SizeEnd:
        return QStringLiteral("size '%1' ends the region at %2, which is not above its offset")
                .arg(fault.text, hexText(quint64(fault.value)));
    case LayoutFileProblem::Misaligned:
        return QStringLiteral("region %1: ESP-IDF puts a region of type '%2' at a multiple of %3")
                .arg(regionText(*region), region->type, hexText(quint64(fault.value)));
    case LayoutFileProblem::AppSizeMisaligned:
        return QStringLiteral("region %1: ESP-IDF needs the size of an app region to be a "
                              "multiple of %2")
                .arg(regionText(*region), hexText(quint64(fault.value)));
    case LayoutFileProblem::BelowTable:
        return QStringLiteral("region %1 starts below %2, the end of the partition table "
                              "(--partition-table-offset moves it)")
                .arg(regionText(*region), hexText(quint64(fault.value)));
    case LayoutFileProblem::OutOfOrder:
        return QStringLiteral("region %1 starts below %2, the end of region '%3' on line %4: "
                              "ESP-IDF needs the rows in the order of their addresses")
                .arg(regionText(*region), hexText(quint64(fault.value)),
                     regionOnLine(flash, fault.otherLine)->name)
                .arg(fault.otherLine);
    default:
        return QString();
    }
}

QString faultText(const LayoutFault &fault, const FlashLayout &flash)
{
    switch (fault.problem) {
    case LayoutFileProblem::Unreadable:
        return QStringLiteral("cannot be read, or is larger than a layout can be");
    case LayoutFileProblem::Columns:
        return QStringLiteral("'%1' is neither 'name, offset, size' nor ESP-IDF's 'Name, Type, "
                              "SubType, Offset, Size, Flags'")
                .arg(fault.text);
    case LayoutFileProblem::Offset:
        return QStringLiteral("invalid offset '%1' (decimal, 0x... or with K or M)")
                .arg(fault.text);
    case LayoutFileProblem::Size:
        return QStringLiteral("invalid size '%1' (above 0: decimal, 0x... or with K or M)")
                .arg(fault.text);
    case LayoutFileProblem::FirstOffsetEmpty:
        return QStringLiteral("the first region, '%1', needs an offset").arg(fault.text);
    case LayoutFileProblem::PastAddresses:
        return QStringLiteral("region '%1' ends past the 32-bit address range").arg(fault.text);
    case LayoutFileProblem::Duplicate:
        return QStringLiteral("region '%1' is named on line %2 already")
                .arg(fault.text)
                .arg(fault.otherLine);
    case LayoutFileProblem::Overlap:
        return QStringLiteral("region %1 overlaps region %2 on line %3")
                .arg(regionText(*regionOnLine(flash, fault.line)),
                     regionText(*regionOnLine(flash, fault.otherLine)))
                .arg(fault.otherLine);
    case LayoutFileProblem::NoRegions:
        return QStringLiteral("holds no region");
    case LayoutFileProblem::Flag:
    case LayoutFileProblem::NoPrimaryBootloader:
    case LayoutFileProblem::NoRecoveryBootloader:
    case LayoutFileProblem::NoBootloaderRoom:
    case LayoutFileProblem::SizeEnd:
    case LayoutFileProblem::Misaligned:
    case LayoutFileProblem::AppSizeMisaligned:
    case LayoutFileProblem::BelowTable:
    case LayoutFileProblem::OutOfOrder:
        return espIdfFaultText(fault, flash);
    }
    return QString();
}

} // namespace

QStringList layoutFaultTexts(const QString &path, const FlashLayout &flash)
{
    QStringList texts;
    for (const LayoutFault &fault : flash.faults)
        texts.append(path + (fault.line > 0 ? QStringLiteral(":%1: ").arg(fault.line)
                                            : QStringLiteral(": "))
                     + faultText(fault, flash));
    return texts;
}

QString regionText(const FlashRegion &region)
{
    return QStringLiteral("'%1' at %2 size %3")
            .arg(region.name, hexText(quint64(region.range.begin)),
                 hexText(quint64(region.range.size())));
}

QString regionProblemText(const RegionCheck &check, const PlacedImages &placed)
{
    const ImagePlacement &image = placed.layout.images[check.image];
    const QString &name = placed.typedPaths[check.image];
    const FlashRegion &region = placed.flash.regions[check.region];
    if (check.problem == RegionProblem::Overflow)
        return QStringLiteral("%1: %2 bytes overflow region %3 by %4")
                .arg(name, countText(image.size), regionText(region), countText(check.excess));
    const qint64 begin = placed.base + image.start;
    return QStringLiteral("%1: bytes %2..%3 reach into region %4; an image lies inside one region "
                          "or outside them all")
            .arg(name, hexText(quint64(begin)),
                 hexText(quint64(begin + image.size)), regionText(region));
}

QString layoutHelp()
{
    return wrappedText(QStringLiteral(
                   "A layout file (merge --layout FILE) names the regions of a flash, one a line: "
                   "'name, offset, size'. '#' starts a comment, and a first line that names the "
                   "columns is skipped. Numbers are decimal or 0x hexadecimal, either with a "
                   "K (1024) or M (1048576) suffix or without. Offsets are "
                   "output addresses (base + offset, as for --crop): with a raw FIRST they are "
                   "plain flash offsets. An empty offset means right after the region before; the "
                   "first region needs one.\n"
                   "\n"
                   "ESP-IDF's partition table (Name, Type, SubType, Offset, Size, Flags) is read "
                   "as ESP-IDF's build reads it. Fields after Flags are ignored. An empty offset "
                   "follows the row before, from the end of the partition table on (0x9000, or "
                   "--partition-table-offset + 0x1000), aligned up to 0x10000 for an app region "
                   "and to 0x1000 for any other. A negative size ends the region at that "
                   "address: -2M ends it at 2 MiB. A partition_table row lies at the table's "
                   "offset, 0x1000 long, and a bootloader row at --primary-bootloader-offset (or "
                   "--recovery-bootloader-offset for 'recovery'), as long as the room from the "
                   "primary bootloader up to the table; their Offset and Size fields (N/A) are "
                   "ignored. As ESP-IDF "
                   "does, the merge refuses a row below the end of the table or of the row "
                   "before it, an app offset that is not a multiple of 0x10000, any other that "
                   "is not one of 0x1000, an app size that is not a multiple of 0x1000 and a flag "
                   "other than encrypted and readonly.\n"
                   "\n"
                   "Regions may not overlap. IMAGE@NAME starts IMAGE at region NAME, and it must "
                   "end inside it; FIRST@NAME only where the region starts at the base. Any other "
                   "image that touches a region must lie inside that one region; one that touches "
                   "none, such as a bootloader below the table, is free. The flash size is the "
                   "end of the last region unless --flash-size is given. --check reports the "
                   "regions without writing, and --json adds them to the report.\n"
                   "\n"
                   "Where inputs supply the same bytes, such as a configuration word in two hex "
                   "files, --overlap error (the default) refuses the merge, identical accepts the "
                   "bytes where they are equal, and replace lets the later input win, with a "
                   "warning; under these two a hole is not a byte and meets nothing. The same "
                   "holds for a hex or S-record file that writes an address twice.\n"
                   "\n"
                   "Example:\n"))
            + QStringLiteral("  # name,     offset,   size\n"
                             "  bootloader, 0x0,      32K\n"
                             "  app0,       ,         448K\n"
                             "  config,     0x78000,  0x8000\n")
            + QStringLiteral("\n  quorvel-cli merge boot.bin app.bin@app0 --layout flash.csv -o "
                             "flash.bin\n");
}
