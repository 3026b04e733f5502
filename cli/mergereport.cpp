#include "cli/mergereport.h"
#include "io/numbertext.h"
#include "formats/imageformat.h"
#include "merge/layoutmerge.h"
#include "merge/sparseoutput.h"
#include "cli/commandline.h"
#include "cli/imageplacement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

QJsonObject imageObject(const PlacedImages &placed, int index)
{
    const ImagePlacement &image = placed.layout.images[index];
    QJsonArray ranges;
    for (const ByteRange &range : imageRanges(image, placed.layout.cleared))
        ranges.append(QJsonArray { hexText(quint64(placed.base + range.begin), 8),
                                   hexText(quint64(placed.base + range.end), 8) });
    return { { "path", image.shownPath() },
             { "format", nameOfFormat(placed.formats[index]) },
             { "offset", image.start },
             { "size", image.size },
             { "ranges", ranges } };
}

} // namespace

void printMergeReport(CommandContext &context, const MergeRequest &request,
                      const PlacedImages &placed, const MergeOutcome &outcome)
{
    QJsonArray images;
    for (int i = 0; i < placed.layout.images.size(); ++i)
        images.append(imageObject(placed, i));
    QJsonObject report { { "output", request.output },
                         { "format", nameOfFormat(request.format) },
                         { "base", hexText(quint64(placed.base), 8) },
                         { "length", outcome.length },
                         { "images", images },
                         { "warnings", QJsonArray::fromStringList(context.warnings()) } };
    if (placed.layout.header) {
        report.insert(QStringLiteral("crc"), qint64(outcome.crc));
        report.insert(QStringLiteral("crcText"), hexText(outcome.crc, 8));
    }
    context.out() << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
}
