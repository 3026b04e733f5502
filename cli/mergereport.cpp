#include "cli/mergereport.h"
#include "io/filehelpers.h"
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
    for (const AddressRange &range : imageRanges(image, placed.layout.cleared))
        ranges.append(QJsonArray { hexAddress(quint64(placed.base + range.first)),
                                   hexAddress(quint64(placed.base + range.second)) });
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
                         { "base", hexAddress(quint64(placed.base)) },
                         { "length", outcome.length },
                         { "images", images },
                         { "warnings", QJsonArray::fromStringList(context.warnings()) } };
    if (placed.layout.header) {
        report.insert(QStringLiteral("crc"), qint64(outcome.crc));
        report.insert(QStringLiteral("crcText"), hexAddress(outcome.crc));
    }
    context.out() << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
}
