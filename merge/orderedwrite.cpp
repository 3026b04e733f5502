/*
 * Reads the merged image in pieces on worker threads, hands them in order to a stream, and builds
 * the edits that the stream applies by nesting one callback in another. For output in two passes,
 * takeChecksums runs the image through a stream without a device and leaves the values in outcome,
 * which writingEdit then reads to build the edit of the writing pass. outcome must therefore be
 * complete before writingEdit is called.
 */
#include "merge/orderedwrite.h"
#include "io/parallelwork.h"
#include "merge/checksumpass.h"
#include "merge/layoutreader.h"
#include "merge/mergeoutcome.h"
#include "merge/mergeplan.h"

#include <vector>

namespace {

// Also bounds the memory, since there is one piece in flight for each reader.
constexpr int MostReaders = 8;

// A piece of the image in flight, read on a thread of its own.
struct ReadPiece
{
    QByteArray bytes;
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1;
};

// Writes the values of the layout's checksums into each piece before then.
PieceEdit storingChecksums(const MergeLayout &layout, const QVector<quint32> &values,
                           PieceEdit then)
{
    if (layout.checksums.isEmpty())
        return then;
    // Everything is captured by value, so the edit does not depend on the arguments staying alive.
    // then may be empty and is tested before each call.
    return [checksums = layout.checksums, values, then](char *piece, qint64 offset,
                                                        qint64 length) {
        storeValues(checksums, values, piece, offset, length);
        if (then)
            then(piece, offset, length);
    };
}

} // namespace

PieceEdit takingChecksums(ChecksumPass &pass, const MergeLayout &layout, PieceEdit then)
{
    if (layout.checksums.isEmpty())
        return then;
    // pass is held by reference and must outlive the edit. It sees a piece before then changes it,
    // so with clearingHeader as then it still gets the bytes of the header block.
    return [&pass, then](char *piece, qint64 offset, qint64 length) {
        pass.take(piece, offset, length);
        if (then)
            then(piece, offset, length);
    };
}

StreamStatus streamPieces(PieceStream &stream, const MergeLayout &layout, int *failedImage)
{
    const qint64 length = mergedLength(layout);
    // Rounded up, so that two and a half pieces' worth of bytes makes 3 pieces, the last one half
    // full; an empty image makes none.
    const int count = int((length + StreamPieceSize - 1) / StreamPieceSize);
    const int threads = workerThreads(MostReaders);
    std::vector<ReadPiece> inFlight(static_cast<size_t>(threads));
    const auto make = [&](int i) {
        // Piece i shares its slot with piece i + threads, so a slot may be filled again only after
        // take is done with it. With 8 threads, pieces 0, 8 and 16 all use slot 0.
        ReadPiece &piece = inFlight[size_t(i % threads)];
        const qint64 offset = i * StreamPieceSize;
        piece.bytes.resize(int(qMin(StreamPieceSize, length - offset)));
        // A failure stays in the slot, because several reads may fail at once; take reports the
        // one that comes first in the image.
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
    // A failure recorded by take says what went wrong, so it goes before the result of the run.
    return status != StreamStatus::Ok ? status : ran;
}

StreamStatus takeChecksums(const MergeLayout &layout, const Progress &progress,
                           MergeOutcome &outcome)
{
    ChecksumPass taken(layout.checksums);
    PieceStream check(nullptr,
                      fillingCleared(layout,
                                     takingChecksums(taken, layout,
                                                     layout.header ? clearingHeader()
                                                                   : PieceEdit())),
                      progress);
    const StreamStatus status = streamPieces(check, layout, &outcome.failedImage);
    if (status != StreamStatus::Ok)
        return status;
    outcome.checksums = taken.values();
    // The stream's checksum was taken before the values were stored, so it is adjusted to the
    // image that will hold them. outcome.length has to be set by the caller.
    if (layout.header)
        outcome.crc = taken.headerCrcWithValues(check.crc(), outcome.length);
    return StreamStatus::Ok;
}

PieceEdit writingEdit(const MergeLayout &layout, const MergeOutcome &outcome, bool stampLater)
{
    PieceEdit header;
    if (layout.header)
        header = stampLater ? clearingHeader() : stampingHeader(outcome.length, outcome.crc);
    return fillingCleared(layout, storingChecksums(layout, outcome.checksums, header));
}
