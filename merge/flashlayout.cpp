#include "merge/flashlayout.h"
#include "merge/espidftable.h"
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

enum class Form { Plain, EspIdf };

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

// Whether a line's fields make a row of the layout's form. A trailing comma, as ESP-IDF's own
// tables have, adds an empty last field; ESP-IDF reads the first six fields of a row.
bool fitsForm(QStringList *fields, Form form)
{
    if (form == Form::Plain && fields->size() == 4 && fields->last().isEmpty())
        fields->removeLast();
    const bool fits = form == Form::Plain ? fields->size() == 3 : fields->size() >= 5;
    return fits && !fields->first().isEmpty();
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

// The region of a plain "name, offset, size" row on line, right after the region that ended at
// previousEnd (-1 for none) where it gives no offset.
std::optional<LayoutFault> takePlainRegion(const QStringList &fields, int line, qint64 previousEnd,
                                           std::optional<FlashRegion> *region)
{
    const QString &name = fields[0];
    const QString &offset = fields[1];
    const QString &size = fields[2];
    std::optional<qint64> begin = previousEnd;
    if (!offset.isEmpty())
        begin = parseNumber(offset, MaxAddress, NumberUnits::KiloMegaAnyBase);
    else if (previousEnd < 0)
        return LayoutFault { LayoutFileProblem::FirstOffsetEmpty, line, name };
    if (!begin)
        return LayoutFault { LayoutFileProblem::Offset, line, offset };
    const std::optional<qint64> length
            = parseNumber(size, MaxAddress + 1, NumberUnits::KiloMegaAnyBase);
    if (!length || *length == 0)
        return LayoutFault { LayoutFileProblem::Size, line, size };
    if (*begin + *length > MaxAddress + 1)
        return LayoutFault { LayoutFileProblem::PastAddresses, line, name };
    *region = FlashRegion { name, { *begin, *begin + *length }, line, {}, {}, {} };
    return std::nullopt;
}

// Where the plain form's region without an offset begins; -1 before the first region.
qint64 previousEnd(const FlashLayout &layout)
{
    return layout.regions.isEmpty() ? -1 : layout.regions.last().range.end;
}

// A fault when the region's name was given on a line before; else the name is noted.
std::optional<LayoutFault> duplicateFault(const FlashRegion &region,
                                          QHash<QString, int> *lineOfName)
{
    if (const int named = lineOfName->value(region.name))
        return LayoutFault { LayoutFileProblem::Duplicate, region.line, region.name, named };
    lineOfName->insert(region.name, region.line);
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

FlashLayout parseFlashLayout(const QByteArray &text, const EspIdfOffsets &offsets)
{
    FlashLayout layout;
    QHash<QString, int> lineOfName; // a table of many regions is not searched for each
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    std::optional<Form> form;
    EspIdfRows espIdfRows(offsets);
    for (int i = 0; i < lines.size(); ++i) {
        QStringList fields = fieldsOf(lines[i]);
        const int line = i + 1;
        if (fields.isEmpty() || (!form && isHeaderRow(fields)))
            continue;
        if (!form)
            form = formOf(fields);
        if (!fitsForm(&fields, *form)) {
            layout.faults.append({ LayoutFileProblem::Columns, line, lines[i].trimmed() });
            return layout;
        }
        std::optional<FlashRegion> region;
        std::optional<LayoutFault> fault = *form == Form::Plain
                ? takePlainRegion(fields, line, previousEnd(layout), &region)
                : espIdfRows.take(fields, line, &region);
        if (region && !fault)
            fault = duplicateFault(*region, &lineOfName);
        if (region)
            layout.regions.append(*region);
        if (fault) {
            layout.faults.append(*fault);
            return layout;
        }
    }
    if (layout.regions.isEmpty())
        layout.faults.append({ LayoutFileProblem::NoRegions, 0, {} });
    layout.faults += overlapFaults(layout.regions);
    return layout;
}

FlashLayout readFlashLayout(const QString &path, const EspIdfOffsets &offsets)
{
    QFile file(path);
    FlashLayout unreadable;
    unreadable.faults.append({ LayoutFileProblem::Unreadable, 0, {} });
    // A FIFO or a device could block the read or never end.
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly) || file.size() > MaxLayoutFileSize)
        return unreadable;
    const QByteArray text = file.read(MaxLayoutFileSize + 1);
    if (text.size() > MaxLayoutFileSize || file.error() != QFileDevice::NoError)
        return unreadable;
    return parseFlashLayout(text, offsets);
}
