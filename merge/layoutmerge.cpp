#include "merge/layoutmerge.h"
#include "io/imagesink.h"
#include "io/outputtarget.h"
#include "io/platform.h"
#include "formats/addressedsink.h"
#include "formats/sparseimage.h"
#include "formats/textrecordsink.h"
#include "merge/byteswap.h"
#include "merge/checksumpass.h"
#include "merge/headerblock.h"
#include "merge/offsetwrite.h"
#include "merge/orderedwrite.h"
#include "merge/parallelencode.h"
#include "merge/sparseoutput.h"

#include <QFileDevice>

#include <algorithm>

namespace {

constexpr int PieceTextBuffer = 64 << 10;

Progress scaled(const Progress &progress, qint64 before, int passes)
{
    if (!progress)
        return {};
    return [progress, before, passes](qint64 done) { return progress((before + done) / passes); };
}

// How the image reaches an output that is not a raw regular file.
struct Route
{
    bool records; // encoded as text records in pieces on several threads
    bool rewrite; // the header's records written again in place once its checksum is known
    bool patch; // a raw image whose values and header go in over it at the end
    bool firstPass; // the checksums taken before the output is written
};

Route routeOf(const MergeLayout &layout, const MergeOutput &output, bool regular, bool seeks)
{
    Route route;
    const bool raw = !formatInfo(output.format).makeSink && output.byteSwap <= 1;
    route.records = formatInfo(output.format).makeRecordSink && !output.sparse
            && output.byteSwap <= 1;
    route.rewrite = route.records && regular && layout.header && layout.checksums.isEmpty();
    route.patch = raw && seeks;
    route.firstPass = !route.patch
            && ((layout.header && !route.rewrite) || !layout.checksums.isEmpty());
    return route;
}

SinkOptions sinkOptionsOf(const MergeLayout &layout, const MergeOutput &output)
{
    SinkOptions options = output.sink;
    options.fill = layout.fill;
    return options;
}

// A text input read again, as one whose records go back is, reads each piece's records from
// their start: its pieces are read side by side but encoded in turn, eight pieces of text less.
bool readsRecordsAgain(const MergeLayout &layout)
{
    return std::any_of(layout.images.cbegin(), layout.images.cend(),
                       [](const ImagePlacement &image) {
                           return image.decoded && image.decoded->readsRecords();
                       });
}

// The records that hold the header block are written again with it stamped, the same length.
StreamStatus encodeRecords(const MergeLayout &layout, const MergeOutput &output,
                           QFileDevice &device, const Route &route, const Progress &progress,
                           MergeOutcome &outcome)
{
    const SinkOptions options = sinkOptionsOf(layout, output);
    const std::unique_ptr<TextRecordSink> sink = makeRecordSink(output.format, device, options);
    sink->prepare({ { 0, outcome.length } });
    if (route.rewrite)
        sink->watch(HeaderOffset, qMin(HeaderEnd, outcome.length));
    // A piece's encoder writes into the piece's own text, in memory: it gathers little.
    SinkOptions pieceOptions = options;
    pieceOptions.textBuffer = PieceTextBuffer;
    const auto makeEncoder = [&](QIODevice &piece) {
        return makeRecordSink(output.format, piece, pieceOptions);
    };
    quint32 crc = 0;
    const PieceEdit edit = writingEdit(layout, outcome, route.rewrite);
    StreamStatus status = StreamStatus::Ok;
    if (readsRecordsAgain(layout)) {
        PieceStream write(sink.get(), edit, progress);
        status = streamPieces(write, layout, &outcome.failedImage);
        crc = write.crc();
    } else {
        status = encodeLayoutInParallel(layout, *sink, makeEncoder, options.firstAddress, edit,
                                        progress, &crc, &outcome.failedImage);
    }
    if (status == StreamStatus::Ok && !sink->finish())
        status = failedCall(StreamStatus::ShortWrite);
    if (status != StreamStatus::Ok || !route.rewrite)
        return status;
    outcome.crc = crc;
    const QByteArray block = headerBlockBytes(static_cast<quint32>(outcome.length), crc);
    return sink->rewrite(block.left(int(headerBytesWithin(outcome.length))))
            ? StreamStatus::Ok
            : failedCall(StreamStatus::ShortWrite);
}

std::unique_ptr<ImageSink> orderedSink(const MergeLayout &layout, const MergeOutput &output,
                                       QFileDevice &device, qint64 length)
{
    const SinkOptions options = sinkOptionsOf(layout, output);
    if (output.sparse)
        return makeSparseSink(layout, output.format, device, options, output.alignment);
    std::unique_ptr<AddressedSink> addressed = makeAddressedSink(output.format, device, options);
    if (!addressed)
        return std::make_unique<RawSink>(device);
    addressed->prepare({ { 0, length } });
    return addressed;
}

// A raw image on a device that seeks (an SD card) is written once, its header block as 0xFF
// and the stored checksums taken on the way; their values and the header go in over it last.
StreamStatus writePatched(const MergeLayout &layout, QFileDevice &device,
                          const Progress &progress, MergeOutcome &outcome)
{
    ChecksumPass pass(layout.checksums);
    RawSink sink(device);
    PieceStream write(&sink,
                      fillingCleared(layout, takingChecksums(pass, layout,
                                                             layout.header ? clearingHeader()
                                                                           : PieceEdit())),
                      progress);
    const StreamStatus status = streamPieces(write, layout, &outcome.failedImage);
    if (status != StreamStatus::Ok)
        return status;
    outcome.checksums = pass.values();
    for (int i = 0; i < layout.checksums.size(); ++i) {
        const StoredChecksum &checksum = layout.checksums[i];
        const QByteArray bytes = checksum.bytesOf(outcome.checksums[i]);
        if (!device.seek(checksum.at) || device.write(bytes) != bytes.size())
            return failedCall(StreamStatus::ShortWrite);
    }
    if (!layout.header)
        return StreamStatus::Ok;
    outcome.crc = pass.headerCrcWithValues(write.crc(), outcome.length);
    const QByteArray block = headerBlockBytes(static_cast<quint32>(outcome.length), outcome.crc);
    return writeHeaderBlock(device, outcome.length, block) ? StreamStatus::Ok
                                                           : failedCall(StreamStatus::ShortWrite);
}

StreamStatus writeThroughSink(const MergeLayout &layout, const MergeOutput &output,
                              QFileDevice &device, bool regular, bool seeks,
                              const Progress &progress, MergeOutcome &outcome)
{
    const Route route = routeOf(layout, output, regular, seeks);
    if (route.patch)
        return writePatched(layout, device, progress, outcome);
    const int passes = route.firstPass ? 2 : 1;
    if (route.firstPass) {
        const StreamStatus status = takeChecksums(layout, scaled(progress, 0, passes), outcome);
        if (status != StreamStatus::Ok)
            return status;
    }
    const Progress writing = scaled(progress, route.firstPass ? outcome.length : 0, passes);
    if (route.records)
        return encodeRecords(layout, output, device, route, writing, outcome);
    const std::unique_ptr<ImageSink> sink = orderedSink(layout, output, device, outcome.length);
    // The words are swapped after the header is stamped, which describes them swapped back.
    PieceEdit edit = writingEdit(layout, outcome, false);
    if (output.byteSwap > 1)
        edit = thenSwappingWords(edit, output.byteSwap);
    PieceStream write(sink.get(), edit, writing);
    StreamStatus status = streamPieces(write, layout, &outcome.failedImage);
    if (status == StreamStatus::Ok && !sink->finish())
        status = failedCall(StreamStatus::ShortWrite);
    return status;
}

// The leading images whose file is the output itself, which grows with them: the window's
// scratch file holds its first image.
int imagesInPlace(const MergeLayout &layout, const QString &output)
{
    int count = 0;
    while (count < layout.images.size() && layout.images[count].path == output)
        ++count;
    return count;
}

} // namespace

MergeOutcome mergeImages(const MergeLayout &layout, const MergeOutput &output,
                         const Progress &progress)
{
    MergeOutcome outcome;
    outcome.length = mergedLength(layout);
    OutputTarget fresh(output.path);
    OutputTarget &target = output.target ? *output.target : fresh;
    if (!output.target && !target.open()) {
        outcome.status = failedCall(StreamStatus::TargetUnwritable);
        return outcome;
    }
    QFileDevice &device = target.device();
    const bool regular = target.canSeek() && isRegularFile(device.handle());
    const int inPlace = imagesInPlace(layout, device.fileName());
    outcome.status = readingUnchangedInputs(layout, inPlace, &outcome.failedImage, [&] {
        if (regular && !formatInfo(output.format).makeSink && output.byteSwap <= 1)
            return writeAtOffsets(layout, device, true, progress, outcome);
        return writeThroughSink(layout, output, device, regular, target.canSeek(), progress,
                                outcome);
    });
    // A last chance to stop before the replacement counts: the checksum's read-back and the
    // header come after the last piece was reported.
    if (outcome.status == StreamStatus::Ok && progress && !progress(outcome.length))
        outcome.status = StreamStatus::Cancelled;
    if (outcome.status == StreamStatus::Ok)
        outcome.status = target.commit();
    return outcome;
}

MergeOutcome writeIntoFile(const MergeLayout &layout, QFileDevice &file, bool stamp,
                           const Progress &progress)
{
    MergeOutcome outcome;
    outcome.length = mergedLength(layout);
    const int inPlace = imagesInPlace(layout, file.fileName());
    outcome.status = readingUnchangedInputs(layout, inPlace, &outcome.failedImage, [&] {
        return writeAtOffsets(layout, file, stamp, progress, outcome);
    });
    return outcome;
}
