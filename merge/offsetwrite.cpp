#include "merge/offsetwrite.h"
#include "io/imagesource.h"
#include "io/parallelwork.h"
#include "io/platform.h"
#include "formats/sparseimage.h"
#include "merge/checksumpass.h"
#include "merge/checksumrun.h"
#include "merge/filechecksum.h"
#include "merge/headerblock.h"
#include "merge/imagestream.h"
#include "merge/layoutreader.h"
#include "merge/mergeoutcome.h"
#include "merge/mergeplan.h"

#include <QFileDevice>

#include <cstring>
#include <vector>

namespace {

constexpr int MostWriters = 8;
// The bytes moved by one call into the kernel: large for speed, small enough that progress and
// Cancel stay responsive.
constexpr qint64 KernelPiece = qint64(8) << 20;
// What one thread reads and writes of the bytes that pass through this program at a time.
constexpr qint64 ShareBytes = qint64(8) << 20;

// Where the bytes of a part of the image come from.
enum class Source {
    Fill, // the fill byte: gaps, padding, what a crop or exclusion cleared
    File, // a regular file from fileOffset on: a raw input, or the copy of a decoded one
    InPlace, // the output itself, where they belong already
    Read // read through this program: a decoded input without a whole copy
};

struct Segment
{
    Segment(Source source, const ByteRange &range, int image = -1)
        : source(source), range(range), image(image)
    {
    }

    Source source = Source::Fill;
    ByteRange range;
    int image = -1;
    QString path;
    qint64 fileOffset = 0;
    bool wholeFile = false; // the file holds these bytes and nothing more
    std::optional<quint32> crc; // known already, or taken once the segment is written
    StreamStatus status = StreamStatus::Ok;
};

// A share of a Read segment, written by one thread.
struct Share
{
    Share(size_t segment, const ByteRange &range) : segment(segment), range(range) { }

    size_t segment;
    ByteRange range;
    quint32 crc = 0;
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1;
};

// Where the bytes part of image index lie. A copy counts only when it holds the image as it is,
// holes of the layout's fill; and the output is never read for bytes it does not hold in place.
Segment segmentOf(const MergeLayout &layout, int index, const ByteRange &part,
                  const QString &target)
{
    const ImagePlacement &image = layout.images[index];
    Segment segment(Source::Read, part, index);
    const DecodedCopy *copy = image.decoded ? image.decoded->wholeCopy() : nullptr;
    if (image.decoded && !(copy && copy->fill == layout.fill))
        return segment;
    if (copy) {
        segment.path = copy->path;
        segment.fileOffset = copy->at + qint64(image.decoded->lowest() - copy->address)
                + (part.begin - image.start);
    } else {
        segment.path = image.path;
        segment.fileOffset = image.fileOffset + (part.begin - image.start);
        segment.wholeFile = image.wholeFile && part == image.span();
    }
    if (segment.path != target) {
        segment.source = Source::File;
    } else if (segment.fileOffset == part.begin) {
        segment.source = Source::InPlace;
        if (copy && part == image.span())
            segment.crc = copy->crc;
    }
    return segment;
}

std::vector<Segment> segmentsOf(const MergeLayout &layout, const QString &target)
{
    std::vector<Segment> segments;
    qint64 position = 0;
    const auto fillTo = [&](qint64 end) {
        if (end > position)
            segments.emplace_back(Source::Fill, ByteRange { position, end });
        position = qMax(position, end);
    };
    for (int i = 0; i < layout.images.size(); ++i) {
        const ImagePlacement &image = layout.images[i];
        // An empty file is still opened, and refused when it is gone or no longer empty.
        if (image.size == 0 && !image.decoded)
            segments.push_back(segmentOf(layout, i, image.span(), target));
        for (const ByteRange &part : subtractRanges({ image.span() }, layout.cleared)) {
            fillTo(part.begin);
            segments.push_back(segmentOf(layout, i, part, target));
            position = part.end;
        }
        fillTo(image.start + image.size);
    }
    fillTo(layout.padTo);
    return segments;
}

std::vector<Share> sharesOf(const std::vector<Segment> &segments)
{
    std::vector<Share> shares;
    for (size_t i = 0; i < segments.size(); ++i) {
        const ByteRange &range = segments[i].range;
        for (qint64 at = range.begin; segments[i].source == Source::Read && at < range.end;
             at += ShareBytes)
            shares.emplace_back(i, ByteRange { at, qMin(range.end, at + ShareBytes) });
    }
    return shares;
}

// The header is checksummed with its block as 0xFF, as it lies before it is stamped.
PieceEdit headerEdit(const MergeLayout &layout, qint64 from)
{
    if (!layout.header)
        return {};
    const PieceEdit clear = clearingHeader();
    return [clear, from](char *piece, qint64 offset, qint64 length) {
        clear(piece, from + offset, length);
    };
}

// The checksum of the fill over range: 0xFF where the header block lies in it, as it does in
// the gap after a short first image.
quint32 fillPartChecksum(const MergeLayout &layout, const ByteRange &range)
{
    const ChecksumAlgorithm &algorithm = headerChecksum();
    const qint64 from = layout.header ? qBound(range.begin, HeaderOffset, range.end) : range.end;
    const qint64 until = layout.header ? qBound(range.begin, HeaderEnd, range.end) : range.end;
    const qint64 bounds[] = { range.begin, from, until, range.end };
    quint32 crc = ChecksumRun(algorithm).value();
    for (int i = 0; i < 3; ++i) {
        const qint64 length = bounds[i + 1] - bounds[i];
        const quint8 value = i == 1 ? quint8(0xFF) : layout.fill;
        crc = algorithm.combine(crc, fillChecksum(algorithm, length, value), length);
    }
    return crc;
}

class OffsetWriter
{
public:
    OffsetWriter(const MergeLayout &layout, QFileDevice &file)
        : layout(layout), file(file), fd(file.handle()),
          segments(segmentsOf(layout, file.fileName())), shares(sharesOf(segments)),
          pass(layout.checksums)
    {
    }

    StreamStatus write(bool stamp, const Progress &progress, MergeOutcome &outcome);

private:
    void writeShare(Share &share);
    StreamStatus copyAndFill();
    StreamStatus copySegment(const Segment &segment);
    StreamStatus copyThroughHere(FileSource &input, const Segment &segment);
    StreamStatus writeFill(const ByteRange &range);
    void checksumFiles();
    StreamStatus takeStoredChecksums();
    StreamStatus failure(int *failedImage) const;
    quint32 imageChecksum() const;
    StreamStatus finish(bool stamp, MergeOutcome &outcome);
    // Counts length more bytes done and tells progress, on the calling thread; false to stop.
    bool report(qint64 length);

    const MergeLayout &layout;
    QFileDevice &file;
    const int fd;
    std::vector<Segment> segments;
    std::vector<Share> shares;
    ChecksumPass pass;
    SharedProgress shared;
    Progress progress;
    StreamStatus copied = StreamStatus::Ok;
    int failedCopy = -1;
    StreamStatus passed = StreamStatus::Ok;
    int failedPass = -1;
};

void OffsetWriter::writeShare(Share &share)
{
    LayoutReader reader(layout);
    ChecksumRun checksum;
    const PieceEdit edit = headerEdit(layout, 0);
    QByteArray buffer(int(qMin(StreamPieceSize, share.range.size())), Qt::Uninitialized);
    for (qint64 at = share.range.begin; at < share.range.end && !shared.stop;) {
        const qint64 length = qMin<qint64>(buffer.size(), share.range.end - at);
        share.status
                = reader.readEdited(buffer.data(), at, length, edit, checksum, &share.failedImage);
        if (share.status != StreamStatus::Ok)
            return;
        if (!writeAt(fd, buffer.constData(), length, at)) {
            share.status = failedCall(StreamStatus::ShortWrite);
            return;
        }
        at += length;
        shared.done += length;
    }
    share.status = shared.stop ? StreamStatus::Cancelled : share.status;
    share.crc = checksum.value();
}

bool OffsetWriter::report(qint64 length)
{
    shared.done += length;
    if (progress && !shared.stop && !progress(shared.done))
        shared.stop = true;
    return !shared.stop;
}

StreamStatus OffsetWriter::copyThroughHere(FileSource &input, const Segment &segment)
{
    QByteArray buffer(int(qMin(StreamPieceSize, segment.range.size())), Qt::Uninitialized);
    for (qint64 at = segment.range.begin; at < segment.range.end;) {
        const qint64 length = qMin<qint64>(buffer.size(), segment.range.end - at);
        if (!input.read(buffer.data(), length))
            return { StreamStatus::ShortRead, input.error() };
        if (!writeAt(fd, buffer.constData(), length, at))
            return failedCall(StreamStatus::ShortWrite);
        at += length;
        if (!report(length))
            return StreamStatus::Cancelled;
    }
    return !segment.wholeFile || input.endsHere() ? StreamStatus::Ok : StreamStatus::ShortRead;
}

StreamStatus OffsetWriter::copySegment(const Segment &segment)
{
    FileSource input(segment.path);
    if (!input.open() || !input.seek(segment.fileOffset))
        return { StreamStatus::SourceUnreadable, input.error() };
    // The kernel copies from and to the descriptors' own offsets.
    if (!file.seek(segment.range.begin))
        return failedCall(StreamStatus::ShortWrite);
    const qint64 length = segment.range.size();
    for (qint64 done = 0; done < length;) {
        const qint64 moved
                = copyInKernel(input.handle(), fd, qMin(length - done, KernelPiece));
        if (moved == KernelCopyUnsupported && done == 0)
            return copyThroughHere(input, segment);
        // An early end means that the input shrank: a read that failed, not one to repeat.
        if (moved == 0)
            return StreamStatus::ShortRead;
        if (moved < 0)
            return failedCall(StreamStatus::ShortWrite);
        done += moved;
        if (!report(moved))
            return StreamStatus::Cancelled;
    }
    return !segment.wholeFile || input.size() == segment.fileOffset + length
            ? StreamStatus::Ok
            : StreamStatus::ShortRead;
}

StreamStatus OffsetWriter::writeFill(const ByteRange &range)
{
    const QByteArray fill(int(qMin(StreamPieceSize, range.size())), char(layout.fill));
    for (qint64 at = range.begin; at < range.end;) {
        const qint64 length = qMin<qint64>(fill.size(), range.end - at);
        if (!writeAt(fd, fill.constData(), length, at))
            return failedCall(StreamStatus::ShortWrite);
        at += length;
        if (!report(length))
            return StreamStatus::Cancelled;
    }
    return StreamStatus::Ok;
}

// The files in turn, into the kernel; the fill between them from a buffer.
StreamStatus OffsetWriter::copyAndFill()
{
    for (const Segment &segment : segments) {
        StreamStatus status = StreamStatus::Ok;
        if (segment.source == Source::Fill)
            status = writeFill(segment.range);
        else if (segment.source == Source::File)
            status = copySegment(segment);
        else if (segment.source == Source::InPlace && !report(segment.range.size()))
            status = StreamStatus::Cancelled;
        if (status != StreamStatus::Ok) {
            if (segment.source == Source::File
                && (status == StreamStatus::SourceUnreadable || status == StreamStatus::ShortRead))
                failedCopy = segment.image;
            return status;
        }
    }
    return StreamStatus::Ok;
}

// Taken from the files the kernel copies, and from those in place, while the copy runs.
void OffsetWriter::checksumFiles()
{
    for (Segment &segment : segments) {
        if (segment.crc || (segment.source != Source::File && segment.source != Source::InPlace))
            continue;
        quint32 crc = 0;
        const PieceEdit edit = headerEdit(layout, segment.range.begin);
        segment.status = segment.wholeFile
                ? checksumFile(segment.path, segment.range.size(), edit, &crc)
                : checksumFileRange(segment.path, segment.fileOffset, segment.range.size(), edit,
                                    &crc);
        if (segment.status != StreamStatus::Ok)
            return;
        segment.crc = crc;
    }
}

// The stored checksums take the image in order, from the inputs, beside the copy.
StreamStatus OffsetWriter::takeStoredChecksums()
{
    if (layout.checksums.isEmpty())
        return StreamStatus::Ok;
    PieceStream stream(nullptr, fillingCleared(layout, [this](char *piece, qint64 offset,
                                                              qint64 length) {
                           pass.take(piece, offset, length);
                       }));
    LayoutReader reader(layout);
    QByteArray buffer(int(StreamPieceSize), Qt::Uninitialized);
    const qint64 length = mergedLength(layout);
    for (qint64 at = 0; at < length;) {
        const qint64 piece = qMin(StreamPieceSize, length - at);
        const StreamStatus status = reader.read(buffer.data(), at, piece, &failedPass);
        if (status != StreamStatus::Ok)
            return status;
        stream.take(buffer.data(), piece);
        at += piece;
    }
    return StreamStatus::Ok;
}

StreamStatus OffsetWriter::failure(int *failedImage) const
{
    if (copied != StreamStatus::Ok) {
        *failedImage = failedCopy;
        return copied;
    }
    for (const Share &share : shares) {
        if (share.status != StreamStatus::Ok) {
            *failedImage = share.failedImage;
            return share.status;
        }
    }
    for (const Segment &segment : segments) {
        if (segment.status != StreamStatus::Ok) {
            *failedImage = segment.image;
            return segment.status;
        }
    }
    *failedImage = failedPass;
    return passed;
}

quint32 OffsetWriter::imageChecksum() const
{
    const ChecksumAlgorithm &algorithm = headerChecksum();
    quint32 crc = ChecksumRun(algorithm).value();
    auto share = shares.cbegin();
    for (const Segment &segment : segments) {
        if (segment.source == Source::Read) {
            for (; share != shares.cend() && share->range.end <= segment.range.end; ++share)
                crc = algorithm.combine(crc, share->crc, share->range.size());
            continue;
        }
        const quint32 part = segment.source == Source::Fill
                ? fillPartChecksum(layout, segment.range)
                : segment.crc.value_or(0);
        crc = algorithm.combine(crc, part, segment.range.size());
    }
    return crc;
}

// The values and the header go in last, over what the copy left there.
StreamStatus OffsetWriter::finish(bool stamp, MergeOutcome &outcome)
{
    const qint64 length = outcome.length;
    if (file.size() > length && !file.resize(length))
        return failedCall(StreamStatus::ShortWrite);
    outcome.checksums = pass.values();
    for (int i = 0; i < layout.checksums.size(); ++i) {
        const StoredChecksum &checksum = layout.checksums[i];
        const QByteArray bytes = checksum.bytesOf(outcome.checksums[i]);
        if (!writeAt(fd, bytes.constData(), bytes.size(), checksum.at))
            return failedCall(StreamStatus::ShortWrite);
    }
    if (!layout.header)
        return StreamStatus::Ok;
    outcome.crc = pass.headerCrcWithValues(imageChecksum(), length);
    const QByteArray block = stamp
            ? headerBlockBytes(static_cast<quint32>(length), outcome.crc)
            : QByteArray(HeaderBlockSize, '\xFF');
    const qint64 count = headerBytesWithin(length);
    return count == 0 || writeAt(fd, block.constData(), count, HeaderOffset)
            ? StreamStatus::Ok
            : failedCall(StreamStatus::ShortWrite);
}

StreamStatus OffsetWriter::write(bool stamp, const Progress &reported, MergeOutcome &outcome)
{
    // Nothing of the file goes through Qt's buffer: every thread writes to its descriptor.
    if (!file.flush())
        return failedCall(StreamStatus::ShortWrite);
    progress = reported;
    // The checksums of what the kernel copies are taken beside it, from the same files.
    StreamStatus ran = StreamStatus::Ok;
    const auto writeAll = [&] {
        const auto writeOne = [this](int i) { writeShare(shares[size_t(i)]); };
        ran = runInParallel(int(shares.size()), workerThreads(MostWriters), writeOne, shared,
                            progress);
        if (ran == StreamStatus::Ok && !shared.stop)
            copied = copyAndFill();
    };
    const StreamStatus beside = runBeside(
            writeAll, { [this] { checksumFiles(); }, [this] { passed = takeStoredChecksums(); } });
    if (ran == StreamStatus::Ok)
        ran = beside;
    if (ran != StreamStatus::Ok)
        return ran;
    if (shared.stop)
        return StreamStatus::Cancelled;
    const StreamStatus status = failure(&outcome.failedImage);
    return status != StreamStatus::Ok ? status : finish(stamp, outcome);
}

} // namespace

StreamStatus writeAtOffsets(const MergeLayout &layout, QFileDevice &file, bool stamp,
                            const Progress &progress, MergeOutcome &outcome)
{
    outcome.length = mergedLength(layout);
    return OffsetWriter(layout, file).write(stamp, progress, outcome);
}
