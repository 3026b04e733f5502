/*
 * Renders a merge plan as readable text or as one compact JSON object. The check report and the
 * report of a finished merge build their image and region entries through the same helpers, which
 * read only the plan. Positions in the layout are offsets, so the helpers shift them by plan.base
 * before comparing them with regions or printing them as addresses. The CRC and checksum values
 * come from the outcome, which only the finished merge has.
 */
#include "cli/mergereport.h"
#include "io/numbertext.h"
#include "formats/imageformat.h"
#include "merge/layoutmerge.h"
#include "merge/regioncheck.h"
#include "merge/sparseoutput.h"
#include "cli/commandline.h"
#include "merge/mergeplanner.h"
#include "cli/mergerequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// The ranges whose bytes the image gives the output: not those cleared, nor those a later input
// replaced.
QJsonObject imageObject(const MergePlan &plan, int index)
{
    const ImagePlacement &image = plan.layout.images[index];
    // A copy, so that adding the replaced ranges leaves the plan as it is. These ranges are still
    // offsets; the base is added only once the image's own ranges are known.
    QVector<ByteRange> lost = plan.layout.cleared;
    for (const ImageOverlap &overlap : plan.replaced) {
        // Only the earlier image of an overlap loses the bytes; the later one keeps them in its
        // ranges.
        if (overlap.earlier == index)
            lost.append(overlap.range);
    }
    QJsonArray ranges;
    for (const ByteRange &range : imageRanges(image, lost))
        ranges.append(rangeJson(range.shifted(plan.base)));
    // "offset" stays relative to the base while "ranges" holds addresses: with a base of 0x10000,
    // an image at offset 0x100 has ranges from 0x10100 on.
    return { { "path", image.shownPath() },
             { "format", nameOfFormat(plan.inputs[index].format) },
             { "offset", image.start },
             { "size", image.size },
             { "ranges", ranges } };
}

// "0x00010000..0x00110000 (1048576 bytes)".
QString sizedRangeText(const ByteRange &range)
{
    return rangeText(range) + QStringLiteral(" (%1)").arg(countedText(range.size(), "byte", "bytes"));
}

QStringList imagesIn(const FlashRegion &region, const MergePlan &plan)
{
    QStringList names;
    for (const ImagePlacement &image : plan.layout.images) {
        // The test takes the image's span, not the ranges left after clearing and replacing, so
        // one shared byte is enough to list the image.
        if (image.span().shifted(plan.base).overlaps(region.range))
            names.append(image.shownPath());
    }
    return names;
}

qint64 freeBytesIn(const FlashRegion &region, const MergePlan &plan)
{
    // Exact only while the used ranges do not overlap each other, as a shared byte would be
    // subtracted twice. In a region of 0x1000 bytes, used ranges of 0x400 and 0x200 leave 0xA00.
    qint64 free = region.range.size();
    for (const ByteRange &used : usedInRegion(region, plan.layout, plan.base))
        free -= used.size();
    return free;
}

QJsonArray regionArray(const MergePlan &plan)
{
    QJsonArray regions;
    for (const FlashRegion &region : plan.flash.regions) {
        QJsonObject object { { "name", region.name },
                             { "range", rangeJson(region.range) },
                             { "size", region.range.size() },
                             { "images", QJsonArray::fromStringList(imagesIn(region, plan)) },
                             { "free", freeBytesIn(region, plan) } };
        // These three keys appear together or not at all, so a reader of the JSON must treat them
        // as optional.
        if (!region.type.isEmpty()) {
            object.insert(QStringLiteral("type"), region.type);
            object.insert(QStringLiteral("subType"), region.subType);
            object.insert(QStringLiteral("flags"), region.flags);
        }
        regions.append(object);
    }
    return regions;
}

QJsonArray imageArray(const MergePlan &plan)
{
    QJsonArray images;
    for (int i = 0; i < plan.layout.images.size(); ++i)
        images.append(imageObject(plan, i));
    return images;
}

void printCheckText(QTextStream &out, const MergePlan &plan)
{
    for (const FlashRegion &region : plan.flash.regions) {
        const QStringList images = imagesIn(region, plan);
        out << "region '" << region.name << "' " << sizedRangeText(region.range) << ": "
            << (images.isEmpty() ? QStringLiteral("empty") : images.join(QLatin1String(", ")))
            << "; " << countedText(freeBytesIn(region, plan), "byte", "bytes") << " free\n";
    }
    for (const ImagePlacement &image : plan.layout.images) {
        const ByteRange addresses = image.span().shifted(plan.base);
        // Images that touch a region were named with it above. Without regions none was, so each
        // image gets its line here, and the remark about lying outside is left off.
        bool inRegion = false;
        for (const FlashRegion &region : plan.flash.regions)
            inRegion = inRegion || region.range.overlaps(addresses);
        if (!inRegion)
            out << "image " << image.shownPath() << ' ' << sizedRangeText(addresses)
                << (plan.flash.regions.isEmpty() ? "" : ", outside the regions") << '\n';
    }
    out << "OK: " << countedText(plan.layout.images.size(), "image", "images") << ", "
        << countedText(mergedLength(plan.layout), "byte", "bytes") << "; nothing written\n"
        << Qt::flush;
}

} // namespace

int printCheckReport(CommandContext &context, const MergeRequest &request,
                     const MergePlan &plan)
{
    if (!request.json) {
        printCheckText(context.out(), plan);
        return ExitOk;
    }
    QJsonObject report { { "check", true },
                         { "base", hexText(quint64(plan.base), 8) },
                         { "length", mergedLength(plan.layout) },
                         { "images", imageArray(plan) },
                         { "warnings", QJsonArray::fromStringList(context.warnings()) } };
    // A missing "regions" key means that no layout was given, which differs from an empty array.
    if (!request.config.layoutPath.isEmpty())
        report.insert(QStringLiteral("regions"), regionArray(plan));
    context.out() << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
    return ExitOk;
}

void printMergeReport(CommandContext &context, const MergeRequest &request,
                      const MergePlan &plan, const MergeOutcome &outcome)
{
    QJsonObject report { { "output", request.config.output.path },
                         { "format", nameOfFormat(request.config.output.format) },
                         { "base", hexText(quint64(plan.base), 8) },
                         { "length", outcome.length },
                         { "images", imageArray(plan) },
                         { "warnings", QJsonArray::fromStringList(context.warnings()) } };
    QJsonArray checksums;
    // Plan and outcome are paired by index, so the outcome needs a value for each planned
    // checksum, in the same order.
    for (int i = 0; i < plan.layout.checksums.size(); ++i)
        checksums.append(checksumObject(plan.layout.checksums[i], plan.base,
                                        outcome.checksums[i]));
    report.insert(QStringLiteral("checksums"), checksums);
    if (plan.layout.header) {
        // The cast to a signed 64-bit type keeps a CRC above 0x7FFFFFFF positive in the JSON:
        // 0xFFFFFFFF appears as 4294967295.
        report.insert(QStringLiteral("crc"), qint64(outcome.crc));
        report.insert(QStringLiteral("crcText"), hexText(outcome.crc, 8));
    }
    if (!request.config.layoutPath.isEmpty())
        report.insert(QStringLiteral("regions"), regionArray(plan));
    context.out() << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
}
