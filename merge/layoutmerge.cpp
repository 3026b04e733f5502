#include "merge/layoutmerge.h"
#include "io/imagesink.h"
#include "io/parallelwork.h"
#include "io/outputtarget.h"
#include "io/platform.h"
#include "formats/textrecordsink.h"
#include "merge/byteswap.h"
#include "merge/checksumpass.h"
#include "merge/filechecksum.h"
#include "merge/headerblock.h"
#include "merge/inputsource.h"
#include "merge/layoutreader.h"
#include "merge/parallelencode.h"
#include "merge/parallelwrite.h"
#include "merge/prewrittenimage.h"
#include "merge/runalignment.h"
#include "merge/sparseoutput.h"
#include "formats/uf2sink.h"

#include <QFileInfo>

#include <algorithm>

#include <cstring>

namespace {

constexpr int MostReaders = 8;

// A piece of the image in flight, read on a thread of its own.
struct ReadPiece
{
    QByteArray bytes;
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1;
};

// Walks a layout through stream, with no look at whether its inputs change meanwhile.
StreamStatus streamPieces(PieceStream &stream, const MergeLayout &layout, int *failedImage)
{
    // The pieces are read on several threads, a text input's records decoded again, and taken
    // by the stream in order on this one, so that what it does with them stays in turn.
    const qint64 length = mergedLength(layout);
    const int count = int((length + StreamPieceSize - 1) / StreamPieceSize);
    const int threads = workerThreads(MostReaders);
    std::vector<ReadPiece> inFlight(static_cast<size_t>(threads));
    const auto make = [&](int i) {
        ReadPiece &piece = inFlight[size_t(i % threads)];
        const qint64 offset = i * StreamPieceSize;
        piece.bytes.resize(int(qMin(StreamPieceSize, length - offset)));
        piece.status = LayoutReader(layout).read(piece.bytes.data(), offset, piece.bytes.size(),
                                                 &piece.failedImage);
    };
    StreamStatus status = StreamStatus::Ok;
    const auto take = [&](int i) {
        ReadPiece &piece = inFlight[size_t(i % threads)];
        if (piece.status != StreamStatus::Ok) {
            *failedImage = piece.failedImage;
            status = piece.status;
            return false;
        }
        status = stream.take(piece.bytes.data(), piece.bytes.size());
        return status == StreamStatus::Ok;
    };
    const StreamStatus ran = runInOrder(count, threads, threads, make, take);
    return status != StreamStatus::Ok ? status : ran;
}

} // namespace

StreamStatus streamLayout(PieceStream &stream, const MergeLayout &layout, int *failedImage)
{
    return readingUnchangedInputs(layout, 0, failedImage,
                                  [&] { return streamPieces(stream, layout, failedImage); });
}

namespace {

Progress scaled(const Progress &progress, qint64 before, int passes)
{
    if (!progress)
        return {};
    return [progress, before, passes](qint64 done) { return progress((before + done) / passes); };
}

// A raw regular file takes the pieces of the image at their offsets, in any order.
bool takesPiecesAtOffsets(const MergeOutput &output, OutputTarget &target)
{
    return output.format == ImageFormat::Binary && target.canSeek()
            && isRegularFile(target.device().handle());
}

// The files of a raw layout go into such a target inside the kernel, which costs less than a
// pass through this program.
bool canWriteInKernel(const MergeLayout &layout, const MergeOutput &output, OutputTarget &target)
{
    return isRawLayout(layout) && takesPiecesAtOffsets(output, target);
}

// Stored checksums are taken over the image in order, in a pass of their own.
bool canWriteInParallel(const MergeLayout &layout, const MergeOutput &output,
                        OutputTarget &target)
{
    return layout.checksums.isEmpty() && takesPiecesAtOffsets(output, target);
}

// Writes the fill from position to end; progress counts from the start of the image.
StreamStatus fillGap(RawSink &sink, qint64 position, qint64 end, quint8 fill,
                     const Progress &progress)
{
    PieceStream gap(&sink, {}, scaled(progress, position, 1));
    return gap.fill(end - position, fill);
}

// The first inPlace images are in device already; the copy goes on after them.
StreamStatus moveLayoutInKernel(const MergeLayout &layout, QFileDevice &device,
                                const Progress &progress, int inPlace, int *failedImage)
{
    RawSink sink(device);
    qint64 position = 0;
    for (int i = 0; i < inPlace; ++i)
        position = layout.images[i].start + layout.images[i].size;
    if (!device.seek(position))
        return failedCall(StreamStatus::ShortWrite);
    if (progress && !progress(position))
        return StreamStatus::Cancelled;
    for (int i = inPlace; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        StreamStatus status = fillGap(sink, position, image.start, layout.fill, progress);
        if (status != StreamStatus::Ok)
            return status;
        if (!device.flush())
            return failedCall(StreamStatus::ShortWrite);
        const Progress within = scaled(progress, image.start, 1);
        FileSource input(image.path);
        PieceStream bulk(&sink, {}, within);
        status = input.open() ? moveRestOfFile(input, device, bulk, image.size, within)
                              : StreamStatus(StreamStatus::SourceUnreadable, input.error());
        if (status == StreamStatus::SourceUnreadable || status == StreamStatus::ShortRead)
            *failedImage = i;
        if (status != StreamStatus::Ok)
            return status;
        position = image.start + image.size;
        // The device's own position has not seen the bytes that the kernel moved.
        if (!device.seek(position))
            return failedCall(StreamStatus::ShortWrite);
    }
    return fillGap(sink, position, layout.padTo, layout.fill, progress);
}

// The checksum of the fill from begin to end: the fill byte, but 0xFF where the header block
// lies in it, as it does in the gap after a short first image.
quint32 gapChecksum(const ChecksumAlgorithm &algorithm, quint32 crc, qint64 begin, qint64 end,
                    quint8 fill)
{
    const qint64 bounds[] = { begin, qBound(begin, HeaderOffset, end),
                              qBound(begin, HeaderEnd, end), end };
    for (int i = 0; i < 3; ++i) {
        const qint64 length = bounds[i + 1] - bounds[i];
        const quint8 value = i == 1 ? quint8(0xFF) : fill;
        crc = algorithm.combine(crc, fillChecksum(algorithm, length, value), length);
    }
    return crc;
}

// The image's checksum from its input files, with the header block as 0xFF: what the output
// will hold, taken on other threads while the kernel copies the files.
StreamStatus checksumRawLayout(const MergeLayout &layout, quint32 *crc, int *failedImage)
{
    quint32 total = 0;
    qint64 position = 0;
    const ChecksumAlgorithm &algorithm = headerChecksum();
    const auto addFill = [&](qint64 end) {
        total = gapChecksum(algorithm, total, position, end, layout.fill);
    };
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        addFill(image.start);
        quint32 part = 0;
        // Only the first image starts at offset 0, where the header block lies.
        const PieceEdit edit = i == 0 ? clearingHeader() : PieceEdit();
        const StreamStatus status = image.wholeFile
                ? checksumFile(image.path, image.size, edit, &part)
                : checksumFileStart(image.path, image.size, edit, &part);
        if (status != StreamStatus::Ok) {
            *failedImage = i;
            return status;
        }
        total = algorithm.combine(total, part, image.size);
        position = image.start + image.size;
    }
    addFill(qMax(position, layout.padTo));
    *crc = total;
    return StreamStatus::Ok;
}

// Passes each piece to pass before then.
PieceEdit takingChecksums(ChecksumPass &pass, const MergeLayout &layout, PieceEdit then)
{
    if (layout.checksums.isEmpty())
        return then;
    return [&pass, then](char *piece, qint64 offset, qint64 length) {
        pass.take(piece, offset, length);
        if (then)
            then(piece, offset, length);
    };
}

// Writes the values of the layout's checksums into each piece before then.
PieceEdit storingChecksums(const MergeLayout &layout, const QVector<quint32> &values,
                           PieceEdit then)
{
    if (layout.checksums.isEmpty())
        return then;
    return [checksums = layout.checksums, values, then](char *piece, qint64 offset,
                                                        qint64 length) {
        storeValues(checksums, values, piece, offset, length);
        if (then)
            then(piece, offset, length);
    };
}

// The image is read once, in shares on several threads, its checksum taken on the way; the
// header block, written as 0xFF, is stamped last.
StreamStatus writeInParallel(const MergeLayout &layout, OutputTarget &target,
                             const Progress &progress, MergeOutcome &outcome)
{
    QFileDevice &device = target.device();
    quint32 crc = 0;
    const StreamStatus status
            = writeLayoutInParallel(layout, device, progress, &crc, &outcome.failedImage);
    if (status != StreamStatus::Ok || !layout.header)
        return status;
    outcome.crc = crc;
    const QByteArray stamped = headerBlockBytes(static_cast<quint32>(outcome.length), crc);
    return writeHeaderBlock(device, outcome.length, stamped)
            ? StreamStatus::Ok
            : failedCall(StreamStatus::ShortWrite);
}

SinkOptions sinkOptionsOf(const MergeLayout &layout, const MergeOutput &output, qint64 length)
{
    SinkOptions options = output.sink;
    options.fill = layout.fill;
    if (output.format == ImageFormat::Uf2)
        options.uf2Blocks = uf2BlocksCovering(
                options.firstAddress,
                output.sparse ? alignedRanges(suppliedRanges(layout),
                                              qint64(options.firstAddress), output.alignment)
                              : QVector<ByteRange> { { 0, length } });
    return options;
}

// A regular text output can be gone back to: the records that hold the header block are
// written with the block as 0xFF, and again in place, the same length, once the image's
// checksum is known. Stored checksums need a pass of their own before.
bool canStampTextInPlace(const MergeLayout &layout, const MergeOutput &output,
                         OutputTarget &target)
{
    return layout.header && layout.checksums.isEmpty() && !output.sparse && target.canSeek()
            && isRegularFile(target.device().handle());
}

// Raw inputs are encoded in pieces on several threads. A text input is read as one stream, as
// each piece would start its records again.
StreamStatus encodeLayout(const MergeLayout &layout, const MergeOutput &output,
                          TextRecordSink &sink, const Progress &progress, MergeOutcome &outcome)
{
    const PieceEdit edit = fillingCleared(layout, clearingHeader());
    const bool raw = std::none_of(layout.images.begin(), layout.images.end(),
                                  [](const ImagePlacement &image) { return image.decoded; });
    if (raw) {
        const SinkOptions options = sinkOptionsOf(layout, output, outcome.length);
        const auto makeEncoder = [&](QIODevice &device) {
            return makeTextRecordSink(output.format, device, options);
        };
        return encodeLayoutInParallel(layout, sink, makeEncoder, options.firstAddress, edit,
                                      progress, &outcome.crc, &outcome.failedImage);
    }
    PieceStream write(&sink, edit, progress);
    const StreamStatus status = streamPieces(write, layout, &outcome.failedImage);
    outcome.crc = write.crc();
    return status;
}

StreamStatus stampTextInPlace(const MergeLayout &layout, const MergeOutput &output,
                              TextRecordSink &sink, const Progress &progress,
                              MergeOutcome &outcome)
{
    sink.watch(HeaderOffset, qMin(HeaderEnd, outcome.length));
    const StreamStatus status = encodeLayout(layout, output, sink, progress, outcome);
    if (status != StreamStatus::Ok)
        return status;
    if (!sink.finish())
        return failedCall(StreamStatus::ShortWrite);
    const QByteArray block = headerBlockBytes(static_cast<quint32>(outcome.length), outcome.crc);
    return sink.rewrite(block.left(int(headerBytesWithin(outcome.length))))
            ? StreamStatus::Ok
            : failedCall(StreamStatus::ShortWrite);
}

// The first pass takes the checksums, so that the values and the header lead the output.
StreamStatus writeInTwoPasses(const MergeLayout &layout, const MergeOutput &output,
                              OutputTarget &target, const Progress &progress,
                              MergeOutcome &outcome)
{
    const bool checkFirst = layout.header || !layout.checksums.isEmpty();
    const int passes = checkFirst ? 2 : 1;
    if (checkFirst) {
        ChecksumPass taken(layout.checksums);
        PieceStream check(nullptr,
                          fillingCleared(layout,
                                         takingChecksums(taken, layout,
                                                         layout.header ? clearingHeader()
                                                                       : PieceEdit())),
                          scaled(progress, 0, passes));
        const StreamStatus status = streamPieces(check, layout, &outcome.failedImage);
        if (status != StreamStatus::Ok)
            return status;
        outcome.checksums = taken.values();
        if (layout.header)
            outcome.crc = taken.headerCrcWithValues(check.crc(), outcome.length);
    }
    const SinkOptions options = sinkOptionsOf(layout, output, outcome.length);
    const std::unique_ptr<ImageSink> sink = output.sparse
            ? makeSparseSink(layout, output.format, target.device(), options, output.alignment)
            : makeSink(output.format, target.device(), options);
    PieceEdit edit = fillingCleared(
            layout,
            storingChecksums(layout, outcome.checksums,
                             layout.header ? stampingHeader(outcome.length, outcome.crc)
                                           : PieceEdit()));
    // The words are swapped after the header is stamped, which describes them swapped back.
    if (output.byteSwap > 1)
        edit = thenSwappingWords(edit, output.byteSwap);
    PieceStream write(sink.get(), edit, scaled(progress, checkFirst ? outcome.length : 0, passes));
    StreamStatus status = streamPieces(write, layout, &outcome.failedImage);
    if (status == StreamStatus::Ok && !sink->finish())
        status = failedCall(StreamStatus::ShortWrite);
    return status;
}

// Streams the layout from its files into pass alone, for the stored checksums.
StreamStatus takeRawLayout(const MergeLayout &layout, ChecksumPass *pass, int *failedImage)
{
    PieceStream stream(nullptr, takingChecksums(*pass, layout, PieceEdit()));
    return streamPieces(stream, layout, failedImage);
}

// As copyLayoutInKernel, and with a pass, the layout's stored checksums are taken on one more
// thread.
StreamStatus copyLayoutAfter(int inPlace, const MergeLayout &layout, QFileDevice &device,
                             const Progress &progress, quint32 *crc, ChecksumPass *pass,
                             int *failedImage)
{
    StreamStatus status = StreamStatus::Ok;
    StreamStatus checksummed = StreamStatus::Ok;
    StreamStatus taken = StreamStatus::Ok;
    int failedInChecksum = -1;
    int failedInPass = -1;
    std::vector<std::function<void()>> beside;
    if (crc)
        beside.push_back(
                [&] { checksummed = checksumRawLayout(layout, crc, &failedInChecksum); });
    if (pass)
        beside.push_back([&] { taken = takeRawLayout(layout, pass, &failedInPass); });
    const StreamStatus ran = runBeside(
            [&] { status = moveLayoutInKernel(layout, device, progress, inPlace, failedImage); },
            beside);
    if (status == StreamStatus::Ok && checksummed != StreamStatus::Ok) {
        status = checksummed;
        *failedImage = failedInChecksum;
    }
    if (status == StreamStatus::Ok && taken != StreamStatus::Ok) {
        status = taken;
        *failedImage = failedInPass;
    }
    return status != StreamStatus::Ok ? status : ran;
}

// The values go in before the header, whose checksum covers them.
StreamStatus writeInKernel(const MergeLayout &layout, OutputTarget &target,
                           const Progress &progress, MergeOutcome &outcome)
{
    QFileDevice &device = target.device();
    ChecksumPass taken(layout.checksums);
    StreamStatus status = copyLayoutAfter(0, layout, device, progress,
                                          layout.header ? &outcome.crc : nullptr,
                                          layout.checksums.isEmpty() ? nullptr : &taken,
                                          &outcome.failedImage);
    if (status != StreamStatus::Ok)
        return status;
    outcome.checksums = taken.values();
    for (int i = 0; i < layout.checksums.size(); ++i) {
        const StoredChecksum &checksum = layout.checksums[i];
        const QByteArray bytes = checksum.bytesOf(outcome.checksums[i]);
        if (!device.seek(checksum.at) || device.write(bytes) != bytes.size())
            return failedCall(StreamStatus::ShortWrite);
    }
    if (!layout.header)
        return StreamStatus::Ok;
    outcome.crc = taken.headerCrcWithValues(outcome.crc, outcome.length);
    const QByteArray stamped = headerBlockBytes(static_cast<quint32>(outcome.length), outcome.crc);
    return writeHeaderBlock(device, outcome.length, stamped) ? StreamStatus::Ok
                                                             : failedCall(StreamStatus::ShortWrite);
}

// Each target takes the image in the fewest passes it can.
StreamStatus writeMerged(const MergeLayout &layout, const MergeOutput &output,
                         OutputTarget &target, const Progress &progress, MergeOutcome &outcome)
{
    // Only the stream of pieces swaps words, after every other edit.
    if (output.byteSwap > 1)
        return writeInTwoPasses(layout, output, target, progress, outcome);
    if (canWriteInKernel(layout, output, target))
        return writeInKernel(layout, target, progress, outcome);
    if (canWriteInParallel(layout, output, target))
        return writeInParallel(layout, target, progress, outcome);
    if (canStampTextInPlace(layout, output, target)) {
        const std::unique_ptr<TextRecordSink> text = makeTextRecordSink(
                output.format, target.device(), sinkOptionsOf(layout, output, outcome.length));
        if (text)
            return stampTextInPlace(layout, output, *text, progress, outcome);
    }
    return writeInTwoPasses(layout, output, target, progress, outcome);
}

} // namespace

StreamStatus copyLayoutInKernel(const MergeLayout &layout, QFileDevice &device,
                                const Progress &progress, quint32 *crc, int *failedImage)
{
    return readingUnchangedInputs(layout, 0, failedImage, [&] {
        return copyLayoutAfter(0, layout, device, progress, crc, nullptr, failedImage);
    });
}

StreamStatus extendLayoutInKernel(const MergeLayout &layout, QFileDevice &device,
                                  const Progress &progress, quint32 *crc, int *failedImage)
{
    // The first image is the device's own file, which grows as the rest is written.
    return readingUnchangedInputs(layout, 1, failedImage, [&] {
        return copyLayoutAfter(1, layout, device, progress, crc, nullptr, failedImage);
    });
}

MergeOutcome mergeImages(const MergeLayout &layout, const MergeOutput &output,
                         const Progress &progress)
{
    MergeOutcome outcome;
    outcome.length = mergedLength(layout);
    if (output.prewritten && output.prewritten->writeFailed()) {
        outcome.status = output.prewritten->writeFailure();
        return outcome;
    }
    const bool prewritten = output.prewritten && output.prewritten->holds(layout);
    if (output.prewritten && !prewritten)
        output.prewritten->discard();
    OutputTarget fresh(output.path);
    OutputTarget &target = prewritten ? output.prewritten->target() : fresh;
    if (!prewritten && !target.open()) {
        outcome.status = failedCall(StreamStatus::TargetUnwritable);
        return outcome;
    }
    // Every way of writing reads the inputs in pieces, some twice; this is where a change
    // meanwhile is seen, whichever it took.
    outcome.status = readingUnchangedInputs(layout, 0, &outcome.failedImage, [&] {
        return prewritten ? output.prewritten->finish(layout, outcome)
                          : writeMerged(layout, output, target, progress, outcome);
    });
    // A last chance to stop before the replacement counts: the checksum's read-back and the
    // header come after the last piece was reported.
    if (outcome.status == StreamStatus::Ok && progress && !progress(outcome.length))
        outcome.status = StreamStatus::Cancelled;
    if (outcome.status == StreamStatus::Ok)
        outcome.status = target.commit();
    return outcome;
}
