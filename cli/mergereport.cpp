#include "cli/mergereport.h"
#include "io/numbertext.h"
#include "formats/imageformat.h"
#include "merge/layoutmerge.h"
#include "merge/regioncheck.h"
#include "merge/sparseoutput.h"
#include "cli/commandline.h"
#include "cli/imageplacement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// The ranges whose bytes the image gives the output: not those cleared, nor those a later input
// replaced.
QJsonObject imageObject(const PlacedImages &placed, int index)
{
    const ImagePlacement &image = placed.layout.images[index];
    QVector<ByteRange> lost = placed.layout.cleared;
    for (const ImageOverlap &overlap : placed.replaced) {
        if (overlap.earlier == index)
            lost.append(overlap.range);
    }
    QJsonArray ranges;
    for (const ByteRange &range : imageRanges(image, lost))
        ranges.append(rangeJson(range.shifted(placed.base)));
    return { { "path", image.shownPath() },
             { "format", nameOfFormat(placed.formats[index]) },
             { "offset", image.start },
             { "size", image.size },
             { "ranges", ranges } };
}

// "0x00010000..0x00110000 (1048576 bytes)".
QString sizedRangeText(const ByteRange &range)
{
    return rangeText(range) + QStringLiteral(" (%1)").arg(countedText(range.size(), "byte", "bytes"));
}

QStringList imagesIn(const FlashRegion &region, const PlacedImages &placed)
{
    QStringList names;
    for (const ImagePlacement &image : placed.layout.images) {
        if (image.span().shifted(placed.base).overlaps(region.range))
            names.append(image.shownPath());
    }
    return names;
}

qint64 freeBytesIn(const FlashRegion &region, const PlacedImages &placed)
{
    qint64 free = region.range.size();
    for (const ByteRange &used : usedInRegion(region, placed.layout, placed.base))
        free -= used.size();
    return free;
}

QJsonArray regionArray(const PlacedImages &placed)
{
    QJsonArray regions;
    for (const FlashRegion &region : placed.flash.regions) {
        QJsonObject object { { "name", region.name },
                             { "range", rangeJson(region.range) },
                             { "size", region.range.size() },
                             { "images", QJsonArray::fromStringList(imagesIn(region, placed)) },
                             { "free", freeBytesIn(region, placed) } };
        if (!region.type.isEmpty()) {
            object.insert(QStringLiteral("type"), region.type);
            object.insert(QStringLiteral("subType"), region.subType);
            object.insert(QStringLiteral("flags"), region.flags);
        }
        regions.append(object);
    }
    return regions;
}

QJsonArray imageArray(const PlacedImages &placed)
{
    QJsonArray images;
    for (int i = 0; i < placed.layout.images.size(); ++i)
        images.append(imageObject(placed, i));
    return images;
}

void printCheckText(QTextStream &out, const PlacedImages &placed)
{
    for (const FlashRegion &region : placed.flash.regions) {
        const QStringList images = imagesIn(region, placed);
        out << "region '" << region.name << "' " << sizedRangeText(region.range) << ": "
            << (images.isEmpty() ? QStringLiteral("empty") : images.join(QLatin1String(", ")))
            << "; " << countedText(freeBytesIn(region, placed), "byte", "bytes") << " free\n";
    }
    for (const ImagePlacement &image : placed.layout.images) {
        const ByteRange addresses = image.span().shifted(placed.base);
        bool inRegion = false;
        for (const FlashRegion &region : placed.flash.regions)
            inRegion = inRegion || region.range.overlaps(addresses);
        if (!inRegion)
            out << "image " << image.shownPath() << ' ' << sizedRangeText(addresses)
                << (placed.flash.regions.isEmpty() ? "" : ", outside the regions") << '\n';
    }
    out << "OK: " << countedText(placed.layout.images.size(), "image", "images") << ", "
        << countedText(mergedLength(placed.layout), "byte", "bytes") << "; nothing written\n"
        << Qt::flush;
}

} // namespace

int printCheckReport(CommandContext &context, const MergeRequest &request,
                     const PlacedImages &placed)
{
    if (!request.json) {
        printCheckText(context.out(), placed);
        return ExitOk;
    }
    QJsonObject report { { "check", true },
                         { "base", hexText(quint64(placed.base), 8) },
                         { "length", mergedLength(placed.layout) },
                         { "images", imageArray(placed) },
                         { "warnings", QJsonArray::fromStringList(context.warnings()) } };
    if (!request.layoutPath.isEmpty())
        report.insert(QStringLiteral("regions"), regionArray(placed));
    context.out() << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
    return ExitOk;
}

void printMergeReport(CommandContext &context, const MergeRequest &request,
                      const PlacedImages &placed, const MergeOutcome &outcome)
{
    QJsonObject report { { "output", request.output },
                         { "format", nameOfFormat(request.format) },
                         { "base", hexText(quint64(placed.base), 8) },
                         { "length", outcome.length },
                         { "images", imageArray(placed) },
                         { "warnings", QJsonArray::fromStringList(context.warnings()) } };
    QJsonArray checksums;
    for (int i = 0; i < placed.layout.checksums.size(); ++i)
        checksums.append(checksumObject(placed.layout.checksums[i], placed.base,
                                        outcome.checksums[i]));
    report.insert(QStringLiteral("checksums"), checksums);
    if (placed.layout.header) {
        report.insert(QStringLiteral("crc"), qint64(outcome.crc));
        report.insert(QStringLiteral("crcText"), hexText(outcome.crc, 8));
    }
    if (!request.layoutPath.isEmpty())
        report.insert(QStringLiteral("regions"), regionArray(placed));
    context.out() << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
}
