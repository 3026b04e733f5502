#include "merge/flashlayout.h"
#include "io/filehelpers.h"
#include "io/numbertext.h"
#include "formats/sparseimage.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// A layout is a short table; anything longer is not one.
constexpr qint64 MaxLayoutFileSize = 1 << 20;

// Where ESP-IDF puts its first partition by default: after the partition table at 0x8000.
constexpr qint64 EspFirstOffset = 0x9000;
constexpr qint64 EspAppAlignment = 0x10000;
constexpr qint64 EspDataAlignment = 0x1000;

enum class Form { Plain, EspIdf };

struct Row
{
    QString name;
    QString offset;
    QString size;
    QString type;
    QString subType;
    QString flags;
};

// The fields of a line without its comment, or none for a line that holds only a comment.
QStringList fieldsOf(const QString &line)
{
    const QString text = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
    if (text.isEmpty())
        return {};
    QStringList fields = text.split(QLatin1Char(','));
    for (QString &field : fields)
        field = field.trimmed();
    return fields;
}

// The row a line's fields describe in the layout's form; false when they do not fit it.
bool takeRow(QStringList fields, Form form, Row *row)
{
    // A trailing comma, as ESP-IDF's own tables have, adds an empty last field.
    if (form == Form::Plain && fields.size() == 4 && fields.last().isEmpty())
        fields.removeLast();
    if (form == Form::EspIdf && fields.size() == 5)
        fields.append(QString());
    if (fields.size() != (form == Form::Plain ? 3 : 6) || fields[0].isEmpty())
        return false;
    if (form == Form::Plain)
        *row = { fields[0], fields[1], fields[2], {}, {}, {} };
    else
        *row = { fields[0], fields[3], fields[4], fields[1], fields[2], fields[5] };
    return true;
}

// A line that names the columns instead of a region, as a spreadsheet writes one.
bool isHeaderRow(QStringList fields)
{
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    const QString names = fields.join(QLatin1Char(',')).toLower();
    return names == QLatin1String("name,offset,size")
            || names == QLatin1String("name,type,subtype,offset,size")
            || names == QLatin1String("name,type,subtype,offset,size,flags");
}

Form formOf(const QStringList &fields)
{
    return fields.size() >= 5 ? Form::EspIdf : Form::Plain;
}

bool isAppType(const QString &type)
{
    return type.compare(QLatin1String("app"), Qt::CaseInsensitive) == 0
            || parseNumber(type, 0xFF) == 0;
}

qint64 alignedUp(qint64 value, qint64 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Where a region without an offset begins, after the region that ended at previousEnd (-1 for
// none).
qint64 followingOffset(const Row &row, Form form, qint64 previousEnd)
{
    if (form == Form::Plain)
        return previousEnd;
    if (previousEnd < 0)
        return EspFirstOffset;
    return alignedUp(previousEnd, isAppType(row.type) ? EspAppAlignment : EspDataAlignment);
}

// The region of a row on line, or a fault.
std::optional<LayoutFault> takeRegion(const Row &row, Form form, int line, qint64 previousEnd,
                                      FlashRegion *region)
{
    std::optional<qint64> begin;
    if (!row.offset.isEmpty())
        begin = parseNumber(row.offset, MaxAddress, NumberUnits::KiloMega);
    else if (form == Form::EspIdf || previousEnd >= 0)
        begin = followingOffset(row, form, previousEnd);
    else
        return LayoutFault { LayoutFileProblem::FirstOffsetEmpty, line, row.name, 0 };
    if (!begin)
        return LayoutFault { LayoutFileProblem::Offset, line, row.offset, 0 };
    const std::optional<qint64> size = parseNumber(row.size, MaxAddress + 1, NumberUnits::KiloMega);
    if (!size || *size == 0)
        return LayoutFault { LayoutFileProblem::Size, line, row.size, 0 };
    if (*begin + *size > MaxAddress + 1)
        return LayoutFault { LayoutFileProblem::PastAddresses, line, row.name, 0 };
    *region = { row.name, { *begin, *begin + *size }, line, row.type, row.subType, row.flags };
    return std::nullopt;
}

// Every region that begins before an earlier-beginning one ends, named against that one.
QVector<LayoutFault> overlapFaults(const QVector<FlashRegion> &regions)
{
    QVector<int> order(regions.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&regions](int a, int b) {
        return regions[a].range.begin < regions[b].range.begin;
    });
    QVector<LayoutFault> faults;
    int reaching = -1; // the region, of those before, that ends last
    for (const int i : order) {
        if (reaching >= 0 && regions[reaching].range.overlaps(regions[i].range)) {
            const int later = qMax(i, reaching);
            const int earlier = qMin(i, reaching);
            faults.append({ LayoutFileProblem::Overlap, regions[later].line, regions[later].name,
                            regions[earlier].line });
        }
        if (reaching < 0 || regions[i].range.end > regions[reaching].range.end)
            reaching = i;
    }
    std::sort(faults.begin(), faults.end(),
              [](const LayoutFault &a, const LayoutFault &b) { return a.line < b.line; });
    return faults;
}

} // namespace

const FlashRegion *FlashLayout::regionNamed(const QString &name) const
{
    for (const FlashRegion &region : regions) {
        if (region.name == name)
            return &region;
    }
    return nullptr;
}

qint64 FlashLayout::end() const
{
    qint64 last = 0;
    for (const FlashRegion &region : regions)
        last = qMax(last, region.range.end);
    return last;
}

FlashLayout parseFlashLayout(const QByteArray &text)
{
    FlashLayout layout;
    QHash<QString, int> lineOfName; // a table of many regions is not searched for each
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    std::optional<Form> form;
    qint64 previousEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = fieldsOf(lines[i]);
        if (fields.isEmpty())
            continue;
        const int line = i + 1;
        if (!form && isHeaderRow(fields))
            continue;
        if (!form)
            form = formOf(fields);
        Row row;
        FlashRegion region;
        if (!takeRow(fields, *form, &row)) {
            layout.faults.append({ LayoutFileProblem::Columns, line, lines[i].trimmed(), 0 });
            return layout;
        }
        if (const std::optional<LayoutFault> fault
            = takeRegion(row, *form, line, previousEnd, &region)) {
            layout.faults.append(*fault);
            return layout;
        }
        if (const int named = lineOfName.value(region.name)) {
            layout.faults.append({ LayoutFileProblem::Duplicate, line, region.name, named });
            return layout;
        }
        lineOfName.insert(region.name, line);
        layout.regions.append(region);
        previousEnd = region.range.end;
    }
    if (layout.regions.isEmpty())
        layout.faults.append({ LayoutFileProblem::NoRegions, 0, {}, 0 });
    layout.faults += overlapFaults(layout.regions);
    return layout;
}

FlashLayout readFlashLayout(const QString &path)
{
    QFile file(path);
    FlashLayout unreadable;
    unreadable.faults.append({ LayoutFileProblem::Unreadable, 0, {}, 0 });
    // A FIFO or a device could block the read or never end.
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly) || file.size() > MaxLayoutFileSize)
        return unreadable;
    const QByteArray text = file.read(MaxLayoutFileSize + 1);
    if (text.size() > MaxLayoutFileSize || file.error() != QFileDevice::NoError)
        return unreadable;
    return parseFlashLayout(text);
}
