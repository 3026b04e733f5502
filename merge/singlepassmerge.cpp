#include "singlepassmerge.h"
#include "headerblock.h"

#include <QSaveFile>

namespace {

StreamStatus appendLayout(QIODevice &output, const MergeLayout &layout, MergeOutcome &outcome)
{
    qint64 position = 0;
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        StreamStatus status = appendFill(output, image.start - position, &outcome.crc);
        if (status != StreamStatus::Ok)
            return status;
        qint64 written = 0;
        status = appendImage(output, image.path, i == 0, &outcome.crc, &written);
        if (status == StreamStatus::Ok && written != image.size)
            status = StreamStatus::ShortRead; // the file changed since the layout was planned
        if (status == StreamStatus::SourceUnreadable || status == StreamStatus::ShortRead)
            outcome.failedImage = i;
        if (status != StreamStatus::Ok)
            return status;
        outcome.sizes.append(written);
        position = image.start + written;
    }
    return appendFill(output, layout.padTo - position, &outcome.crc);
}

bool patchHeader(QSaveFile &output, const MergeOutcome &outcome)
{
    const qint64 count = headerBytesWithin(outcome.length);
    if (count == 0)
        return true;
    const QByteArray block = headerBlockBytes(static_cast<quint32>(outcome.length), outcome.crc);
    return output.seek(HeaderOffset) && output.write(block.constData(), count) == count;
}

} // namespace

MergeOutcome mergeImages(const MergeLayout &layout, const QString &outputPath)
{
    MergeOutcome outcome;
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly)) {
        outcome.status = StreamStatus::TargetUnwritable;
        return outcome;
    }
    outcome.status = appendLayout(output, layout, outcome);
    if (outcome.status != StreamStatus::Ok)
        return outcome;
    outcome.length = mergedLength(layout);
    if (!patchHeader(output, outcome))
        outcome.status = StreamStatus::ShortWrite;
    else if (!output.commit())
        outcome.status = StreamStatus::TargetUnwritable;
    return outcome;
}
