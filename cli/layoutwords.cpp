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
                   "columns is skipped. Numbers are decimal, 0x "
                   "hexadecimal, or decimal with a K (1024) or M (1048576) suffix. Offsets are "
                   "output addresses (base + offset, as for --crop): with a raw FIRST they are "
                   "plain flash offsets. An empty offset means right after the region before; the "
                   "first region needs one.\n"
                   "\n"
                   "ESP-IDF's partition table (Name, Type, SubType, Offset, Size, Flags) is read "
                   "as it is, with ESP-IDF's rules for an empty offset: the first region at "
                   "0x9000, an app region aligned up to 0x10000, any other to 0x1000.\n"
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
