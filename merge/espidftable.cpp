#include "merge/espidftable.h"
#include "io/numbertext.h"
#include "formats/sparseimage.h"

#include <initializer_list>

namespace {

constexpr int AppType = 0x00;
constexpr int BootloaderType = 0x02;
constexpr int PartitionTableType = 0x03;
constexpr int PrimarySubType = 0x00;
constexpr int RecoverySubType = 0x02;

struct Row
{
    QString name;
    QString type;
    QString subType;
    QString offset;
    QString size;
    QString flags;
};

// Where a row lies: where its fields say, or where the build puts it.
enum class Kind { Region, PrimaryBootloader, RecoveryBootloader, OtherBootloader, PrimaryTable,
                  OtherTable };

struct Keyword
{
    const char *name;
    int code;
};

// The code of a type or subtype: one of keywords, in any case, or its number; empty for any
// other name, which is kept as it is.
std::optional<qint64> codeOf(const QString &text, std::initializer_list<Keyword> keywords)
{
    for (const Keyword &keyword : keywords) {
        if (text.compare(QLatin1String(keyword.name), Qt::CaseInsensitive) == 0)
            return keyword.code;
    }
    return parseNumber(text, 0xFF);
}

std::optional<qint64> typeCode(const Row &row)
{
    return codeOf(row.type,
                  { { "app", AppType }, { "bootloader", BootloaderType },
                    { "partition_table", PartitionTableType } });
}

// The subtype of a bootloader or partition_table row, by the names that say where the build
// puts it; "ota" leaves the row where its fields say.
std::optional<qint64> placingSubType(const Row &row)
{
    return codeOf(row.subType,
                  { { "primary", PrimarySubType }, { "recovery", RecoverySubType } });
}

Kind kindOf(const Row &row)
{
    const std::optional<qint64> type = typeCode(row);
    if (type == BootloaderType) {
        const std::optional<qint64> subType = placingSubType(row);
        return subType == PrimarySubType ? Kind::PrimaryBootloader
                : subType == RecoverySubType ? Kind::RecoveryBootloader
                                             : Kind::OtherBootloader;
    }
    if (type == PartitionTableType)
        return placingSubType(row) == PrimarySubType ? Kind::PrimaryTable : Kind::OtherTable;
    return Kind::Region;
}

bool isApp(const Row &row)
{
    return typeCode(row) == AppType;
}

bool isBootloader(Kind kind)
{
    return kind == Kind::PrimaryBootloader || kind == Kind::RecoveryBootloader
            || kind == Kind::OtherBootloader;
}

// The primary bootloader and table lie below every other row, which ESP-IDF does not order
// against them.
bool takesItsTurn(Kind kind)
{
    return kind != Kind::PrimaryBootloader && kind != Kind::PrimaryTable;
}

qint64 alignmentOf(const Row &row)
{
    return isApp(row) ? EspAppAlignment : EspAlignment;
}

qint64 alignedUp(qint64 value, qint64 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// The first flag that ESP-IDF does not know; flags are separated by ':'.
std::optional<QString> unknownFlag(const QString &flags)
{
    for (const QString &flag : flags.split(QLatin1Char(':'))) {
        if (!flag.isEmpty() && flag != QLatin1String("encrypted")
            && flag != QLatin1String("readonly"))
            return flag;
    }
    return std::nullopt;
}

std::optional<qint64> parseField(const QString &text, qint64 maximum)
{
    return parseNumber(text, maximum, NumberUnits::KiloMegaAnyBase);
}

// Where the row begins, after the rows in order before it, which end at lastEnd.
std::optional<LayoutFault> takeBegin(const Row &row, Kind kind, int line,
                                     const EspIdfOffsets &offsets, qint64 lastEnd, qint64 *begin)
{
    switch (kind) {
    case Kind::PrimaryBootloader:
        if (!offsets.primaryBootloader)
            return LayoutFault { LayoutFileProblem::NoPrimaryBootloader, line, row.name };
        *begin = *offsets.primaryBootloader;
        return std::nullopt;
    case Kind::RecoveryBootloader:
        if (!offsets.recoveryBootloader)
            return LayoutFault { LayoutFileProblem::NoRecoveryBootloader, line, row.name };
        *begin = *offsets.recoveryBootloader;
        return std::nullopt;
    case Kind::PrimaryTable:
        *begin = offsets.partitionTable;
        return std::nullopt;
    default:
        break;
    }
    if (row.offset.isEmpty()) {
        *begin = alignedUp(lastEnd, alignmentOf(row));
        return std::nullopt;
    }
    const std::optional<qint64> given = parseField(row.offset, MaxAddress);
    if (!given)
        return LayoutFault { LayoutFileProblem::Offset, line, row.offset };
    *begin = *given;
    return std::nullopt;
}

// The size of the row that begins at begin.
std::optional<LayoutFault> takeSize(const Row &row, Kind kind, int line,
                                    const EspIdfOffsets &offsets, qint64 begin, qint64 *size)
{
    if (isBootloader(kind)) {
        if (!offsets.primaryBootloader)
            return LayoutFault { LayoutFileProblem::NoPrimaryBootloader, line, row.name };
        *size = offsets.partitionTable - *offsets.primaryBootloader;
        if (*size <= 0)
            return LayoutFault { LayoutFileProblem::NoBootloaderRoom, line, row.name, 0,
                                 offsets.partitionTable };
        return std::nullopt;
    }
    if (kind == Kind::PrimaryTable || kind == Kind::OtherTable) {
        *size = EspIdfOffsets::PartitionTableSize;
        return std::nullopt;
    }
    if (row.size.startsWith(QLatin1Char('-'))) {
        const std::optional<qint64> end = parseField(row.size.mid(1), MaxAddress + 1);
        if (!end)
            return LayoutFault { LayoutFileProblem::Size, line, row.size };
        if (*end <= begin)
            return LayoutFault { LayoutFileProblem::SizeEnd, line, row.size, 0, *end };
        *size = *end - begin;
        return std::nullopt;
    }
    const std::optional<qint64> given = parseField(row.size, MaxAddress + 1);
    if (!given || *given == 0)
        return LayoutFault { LayoutFileProblem::Size, line, row.size };
    *size = *given;
    return std::nullopt;
}

// The faults ESP-IDF finds in a placed row: its place in the order of the rows before it, which
// end at lastEnd on lastLine, its offset's alignment and an app's size.
std::optional<LayoutFault> placedFault(const Row &row, Kind kind, int line, const ByteRange &range,
                                       qint64 lastEnd, int lastLine)
{
    if (takesItsTurn(kind) && range.begin < lastEnd)
        return lastLine == 0
                ? LayoutFault { LayoutFileProblem::BelowTable, line, row.name, 0, lastEnd }
                : LayoutFault { LayoutFileProblem::OutOfOrder, line, row.name, lastLine, lastEnd };
    const qint64 alignment = alignmentOf(row);
    if (range.begin % alignment != 0)
        return LayoutFault { LayoutFileProblem::Misaligned, line, row.name, 0, alignment };
    if (isApp(row) && range.size() % EspAlignment != 0)
        return LayoutFault { LayoutFileProblem::AppSizeMisaligned, line, row.name, 0,
                             EspAlignment };
    return std::nullopt;
}

} // namespace

EspIdfRows::EspIdfRows(const EspIdfOffsets &offsets)
    : offsets(offsets), lastEnd(offsets.partitionTable + EspIdfOffsets::PartitionTableSize)
{
}

std::optional<LayoutFault> EspIdfRows::take(QStringList fields, int line,
                                            std::optional<FlashRegion> *region)
{
    while (fields.size() < 6)
        fields.append(QString());
    const Row row { fields[0], fields[1], fields[2], fields[3], fields[4], fields[5] };
    if (const std::optional<QString> flag = unknownFlag(row.flags))
        return LayoutFault { LayoutFileProblem::Flag, line, *flag };
    const Kind kind = kindOf(row);
    qint64 begin = 0;
    qint64 size = 0;
    if (std::optional<LayoutFault> fault = takeBegin(row, kind, line, offsets, lastEnd, &begin))
        return fault;
    if (std::optional<LayoutFault> fault = takeSize(row, kind, line, offsets, begin, &size))
        return fault;
    if (begin + size > MaxAddress + 1)
        return LayoutFault { LayoutFileProblem::PastAddresses, line, row.name };
    *region = FlashRegion { row.name, { begin, begin + size }, line, row.type, row.subType,
                            row.flags };
    if (std::optional<LayoutFault> fault
        = placedFault(row, kind, line, (*region)->range, lastEnd, lastLine))
        return fault;
    if (takesItsTurn(kind)) {
        lastEnd = begin + size;
        lastLine = line;
    }
    return std::nullopt;
}
