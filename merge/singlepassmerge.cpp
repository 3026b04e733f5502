#include "singlepassmerge.h"
#include "headerblock.h"
#include "imagesink.h"
#include "imagesource.h"
#include "outputtarget.h"

#include <QIODevice>

StreamStatus streamLayout(PieceStream &stream, const MergeLayout &layout, int *failedImage)
{
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        StreamStatus status = stream.fill(image.start - stream.position());
        if (status != StreamStatus::Ok)
            return status;
        const std::unique_ptr<ImageSource> source = openImageSource(image.path, image.decoded);
        status = source ? stream.copy(*source, image.size) : StreamStatus::SourceUnreadable;
        if (status == StreamStatus::SourceUnreadable || status == StreamStatus::ShortRead)
            *failedImage = i;
        if (status != StreamStatus::Ok)
            return status;
    }
    return stream.fill(layout.padTo - stream.position());
}

namespace {

bool patchHeader(QIODevice &device, qint64 length, quint32 crc)
{
    const qint64 count = headerBytesWithin(length);
    if (count == 0)
        return true;
    const QByteArray block = headerBlockBytes(static_cast<quint32>(length), crc);
    return device.seek(HeaderOffset) && device.write(block.constData(), count) == count;
}

Progress scaled(const Progress &progress, qint64 before, int passes)
{
    if (!progress)
        return {};
    return [progress, before, passes](qint64 done) { return progress((before + done) / passes); };
}

StreamStatus writeInOnePass(const MergeLayout &layout, OutputTarget &target,
                            const Progress &progress, MergeOutcome &outcome)
{
    RawSink sink(target.device());
    PieceStream stream(&sink, clearingHeader(), progress);
    const StreamStatus status = streamLayout(stream, layout, &outcome.failedImage);
    outcome.crc = stream.crc();
    if (status != StreamStatus::Ok)
        return status;
    return patchHeader(target.device(), outcome.length, outcome.crc) ? StreamStatus::Ok
                                                                     : StreamStatus::ShortWrite;
}

StreamStatus writeInTwoPasses(const MergeLayout &layout, const MergeOutput &output,
                              OutputTarget &target, const Progress &progress,
                              MergeOutcome &outcome)
{
    PieceStream check(nullptr, clearingHeader(), scaled(progress, 0, 2));
    StreamStatus status = streamLayout(check, layout, &outcome.failedImage);
    if (status != StreamStatus::Ok)
        return status;
    outcome.crc = check.crc();
    const std::unique_ptr<ImageSink> sink =
            makeSink(output.format, target.device(), output.firstAddress);
    PieceStream write(sink.get(), stampingHeader(outcome.length, outcome.crc),
                      scaled(progress, outcome.length, 2));
    status = streamLayout(write, layout, &outcome.failedImage);
    if (status == StreamStatus::Ok && !sink->finish())
        status = StreamStatus::ShortWrite;
    return status;
}

} // namespace

MergeOutcome mergeImages(const MergeLayout &layout, const MergeOutput &output,
                         const Progress &progress)
{
    MergeOutcome outcome;
    outcome.length = mergedLength(layout);
    OutputTarget target(output.path);
    if (!target.open()) {
        outcome.status = StreamStatus::TargetUnwritable;
        return outcome;
    }
    outcome.status = output.format == ImageFormat::Binary && target.canSeek()
            ? writeInOnePass(layout, target, progress, outcome)
            : writeInTwoPasses(layout, output, target, progress, outcome);
    if (outcome.status == StreamStatus::Ok)
        outcome.status = target.commit();
    return outcome;
}
