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
#include <cstring>
#include <functional>
#include <optional>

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
    bool later; // the header and the stored values written over their place once it is written
    bool firstPass; // the header's checksum and the stored values taken before it is written
};

Route routeOf(const MergeLayout &layout, const MergeOutput &output, bool seeks)
{
    const FormatInfo &format = formatInfo(output.format);
    const bool stamped = layout.header || !layout.checksums.isEmpty();
    // An output can be gone back to where it seeks and its bytes or records keep their place.
    const bool rewritable = seeks && (!format.makeSink || format.traits.rewritable);
    Route route;
    route.records = format.makeRecordSink && !output.sparse && output.byteSwap <= 1;
    route.later = stamped && rewritable;
    route.firstPass = stamped && !route.later;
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

using Rewrite = std::function<bool(const ByteRange &range, const QByteArray &bytes)>;

// What is written over its place once the rest of the image is: the header block and the
// values of the stored checksums, taken as the image passed with what lay around them in the
// words of a swapped output, so that they can be swapped as the rest was.
class LaterWrites
{
public:
    LaterWrites(const MergeLayout &layout, qint64 length, int wordBytes)
        : layout(layout), length(length), wordBytes(qMax(1, wordBytes))
    {
        QVector<ByteRange> ranges;
        if (layout.header)
            ranges.append({ HeaderOffset, HeaderOffset + headerBytesWithin(length) });
        for (const StoredChecksum &checksum : layout.checksums)
            ranges.append(checksum.stored());
        const qint64 word = this->wordBytes;
        for (ByteRange &range : ranges) {
            range.begin -= range.begin % word;
            range.end = qMin(length, (range.end + word - 1) / word * word);
        }
        for (const ByteRange &range : joinRanges(ranges))
            taken.append({ range, QByteArray(int(range.size()), '\0') });
    }

    QVector<ByteRange> ranges() const
    {
        QVector<ByteRange> ranges;
        for (const Part &part : taken)
            ranges.append(part.range);
        return ranges;
    }

    // Keeps the bytes of a piece at offset that lie in the ranges, as they are written.
    void take(const char *piece, qint64 offset, qint64 pieceLength)
    {
        for (Part &part : taken) {
            const ByteRange common = part.range.intersected({ offset, offset + pieceLength });
            if (!common.isEmpty())
                std::memcpy(part.bytes.data() + (common.begin - part.range.begin),
                            piece + (common.begin - offset), size_t(common.size()));
        }
    }

    // Writes outcome's values and header block over the ranges through rewrite.
    bool write(const MergeOutcome &outcome, const Rewrite &rewrite) const
    {
        const QByteArray block
                = headerBlockBytes(static_cast<quint32>(outcome.length), outcome.crc);
        for (Part part : taken) {
            char *bytes = part.bytes.data();
            storeValues(layout.checksums, outcome.checksums, bytes, part.range.begin,
                        part.range.size());
            if (layout.header)
                overlayHeaderBlock(bytes, part.range.begin, part.range.size(), block, length);
            if (wordBytes > 1)
                swapWords(bytes, part.range.size(), wordBytes);
            if (!rewrite(part.range, part.bytes))
                return false;
        }
        return true;
    }

private:
    struct Part
    {
        ByteRange range;
        QByteArray bytes;
    };

    const MergeLayout &layout;
    const qint64 length;
    const int wordBytes;
    QVector<Part> taken;
};

// The parts of bytes at range that lie in runs, to a sparse output through rewrite.
Rewrite withinRuns(const QVector<ByteRange> &runs, Rewrite rewrite)
{
    return [runs, rewrite](const ByteRange &range, const QByteArray &bytes) {
        for (const ByteRange &run : runs) {
            const ByteRange part = run.intersected(range);
            if (!part.isEmpty()
                && !rewrite(part, bytes.mid(int(part.begin - range.begin), int(part.size()))))
                return false;
        }
        return true;
    };
}

// Writes the image through the output's sink. A format with records of its own makes them in
// pieces on several threads unless an input's records are read again; every other output takes
// the pieces in order, its words swapped after every other edit. Where the output seeks, the
// header block goes as 0xFF, and it and the stored values go over their place at the end;
// where it cannot be gone back to, a first pass takes them.
StreamStatus writeThroughSink(const MergeLayout &layout, const MergeOutput &output,
                              QFileDevice &device, bool seeks, const Progress &progress,
                              MergeOutcome &outcome)
{
    const Route route = routeOf(layout, output, seeks);
    const int passes = route.firstPass ? 2 : 1;
    if (route.firstPass) {
        const StreamStatus status = takeChecksums(layout, scaled(progress, 0, passes), outcome);
        if (status != StreamStatus::Ok)
            return status;
    }
    const Progress writing = scaled(progress, route.firstPass ? outcome.length : 0, passes);
    const SinkOptions options = sinkOptionsOf(layout, output);
    const bool inParallel = route.records && !readsRecordsAgain(layout);
    std::unique_ptr<TextRecordSink> records;
    std::unique_ptr<AddressedSink> addressedSink;
    if (inParallel)
        records = makeRecordSink(output.format, device, options);
    else
        addressedSink = makeAddressedSink(output.format, device, options);
    AddressedSink *addressed = records ? records.get() : addressedSink.get();
    RawSink raw(device);
    std::unique_ptr<ImageSink> sparse;
    QVector<ByteRange> runs { { 0, outcome.length } };
    if (addressed && output.sparse) {
        runs = sparseRuns(layout, qint64(options.firstAddress), output.alignment);
        sparse = makeSparseSink(*addressed, runs, layout.fill);
    } else if (addressed) {
        addressed->prepare(runs);
    }
    ImageSink *sink = &raw;
    if (sparse)
        sink = sparse.get();
    else if (addressed)
        sink = addressed;

    std::optional<LaterWrites> later;
    if (route.later)
        later.emplace(layout, outcome.length, output.byteSwap);
    if (addressed && later)
        addressed->watch(later->ranges());
    ChecksumPass pass(layout.checksums);
    const PieceEdit clearing = layout.header ? clearingHeader() : PieceEdit();
    quint32 crc = 0;
    StreamStatus status = StreamStatus::Ok;
    if (inParallel) {
        // A piece's encoder writes into the piece's own text, in memory: it gathers little.
        SinkOptions pieceOptions = options;
        pieceOptions.textBuffer = PieceTextBuffer;
        const auto makeEncoder = [&](QIODevice &piece) {
            std::unique_ptr<TextRecordSink> encoder
                    = makeRecordSink(output.format, piece, pieceOptions);
            if (later)
                encoder->watch(later->ranges());
            return encoder;
        };
        PieceEdit taken;
        if (route.later) {
            taken = [&](char *piece, qint64 offset, qint64 length) {
                pass.take(piece, offset, length);
                later->take(piece, offset, length);
            };
        }
        status = encodeLayoutInParallel(layout, *records, makeEncoder, options.firstAddress,
                                        route.later ? fillingCleared(layout, clearing)
                                                    : writingEdit(layout, outcome, false),
                                        taken, writing, &crc, &outcome.failedImage);
    } else {
        // The words are swapped after the header is stamped, which describes them swapped back.
        const int wordBytes = output.byteSwap;
        ChecksumRun unswapped;
        PieceEdit edit;
        if (route.later) {
            edit = fillingCleared(
                    layout,
                    takingChecksums(pass, layout, [&](char *piece, qint64 offset, qint64 length) {
                        if (clearing)
                            clearing(piece, offset, length);
                        later->take(piece, offset, length);
                        if (wordBytes > 1) {
                            unswapped.add(piece, length);
                            swapWords(piece, length, wordBytes);
                        }
                    }));
        } else {
            edit = writingEdit(layout, outcome, false);
            if (wordBytes > 1)
                edit = thenSwappingWords(edit, wordBytes);
        }
        PieceStream write(sink, edit, writing);
        status = streamPieces(write, layout, &outcome.failedImage);
        crc = wordBytes > 1 ? unswapped.value() : write.crc();
    }
    if (status == StreamStatus::Ok && !sink->finish())
        status = failedCall(StreamStatus::ShortWrite);
    if (status != StreamStatus::Ok || !route.later)
        return status;
    outcome.checksums = pass.values();
    if (layout.header)
        outcome.crc = pass.headerCrcWithValues(crc, outcome.length);
    Rewrite rewrite = [&](const ByteRange &range, const QByteArray &bytes) {
        if (addressed)
            return addressed->rewrite(range, bytes);
        return device.seek(range.begin) && device.write(bytes) == bytes.size();
    };
    if (sparse)
        rewrite = withinRuns(runs, rewrite);
    return later->write(outcome, rewrite) ? StreamStatus::Ok
                                         : failedCall(StreamStatus::ShortWrite);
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
        return writeThroughSink(layout, output, device, target.canSeek(), progress, outcome);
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
