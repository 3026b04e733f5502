#include "merge/parallelencode.h"
#include "io/parallelwork.h"
#include "formats/textrecordsink.h"
#include "merge/checksumrun.h"
#include "merge/layoutreader.h"
#include "merge/mergeplan.h"

#include <QBuffer>

#include <vector>

namespace {

constexpr int MostEncoders = 8;
// Pieces end where eight segments of 64 KiB of addresses end, so that each starts a segment, as
// the records of a whole output do; small, since eight of them and their text are in flight.
constexpr qint64 EncodePiece = qint64(512) << 10;
// Room for the text of a piece: three characters a byte and a little more.
constexpr int PieceText = 3 * EncodePiece + EncodePiece / 4;

// One piece in flight, and what encodes it: made once for every piece that takes its place, so
// that no thread allocates and frees megabytes for each.
struct Piece
{
    qint64 offset = 0;
    qint64 length = 0;
    QByteArray bytes;
    QByteArray text;
    QBuffer buffer;
    std::unique_ptr<TextRecordSink> encoder;
    quint32 crc = 0;
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1;
};

std::vector<qint64> pieceStarts(qint64 length, quint64 firstAddress)
{
    std::vector<qint64> starts { 0 };
    for (qint64 at = EncodePiece - qint64(firstAddress % EncodePiece); at < length;
         at += EncodePiece)
        starts.push_back(at);
    return starts;
}

// Reads a piece's bytes, edits and checksums them.
void readPiece(const MergeLayout &layout, const PieceEdit &edit, Piece &piece)
{
    piece.bytes.resize(int(piece.length));
    ChecksumRun checksum;
    piece.status = LayoutReader(layout).readEdited(piece.bytes.data(), piece.offset, piece.length,
                                                   edit, checksum, &piece.failedImage);
    piece.crc = checksum.value();
}

void encodePiece(const EncoderMaker &makeEncoder, Piece &piece)
{
    if (!piece.encoder) {
        piece.text.reserve(PieceText);
        piece.buffer.setBuffer(&piece.text);
        piece.encoder = makeEncoder(piece.buffer);
    }
    piece.buffer.close();
    piece.buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The piece before in this place ended in an earlier segment, so an Intel HEX encoder
    // starts this one with its extended address, as a whole output's does.
    piece.encoder->continueAt(piece.offset);
    // Into memory; only a failure to allocate could refuse it.
    if (!piece.encoder->write(piece.bytes.constData(), piece.length)
        || !piece.encoder->flushText())
        piece.status = StreamStatus::ShortWrite;
}

} // namespace

StreamStatus encodeLayoutInParallel(const MergeLayout &layout, TextRecordSink &sink,
                                    const EncoderMaker &makeEncoder, quint64 firstAddress,
                                    const PieceEdit &edit, const PieceEdit &taken,
                                    const Progress &progress, quint32 *crc, int *failedImage)
{
    const qint64 length = mergedLength(layout);
    const std::vector<qint64> starts = pieceStarts(length, firstAddress);
    const auto pieceAt = [&](size_t i, Piece &piece) {
        piece.offset = starts[i];
        piece.length = (i + 1 < starts.size() ? starts[i + 1] : length) - piece.offset;
    };
    // The first piece goes through sink itself, which starts the output.
    Piece first;
    pieceAt(0, first);
    readPiece(layout, edit, first);
    if (first.status != StreamStatus::Ok) {
        *failedImage = first.failedImage;
        return first.status;
    }
    if (taken)
        taken(first.bytes.data(), first.offset, first.length);
    if (!sink.write(first.bytes.constData(), first.length) || !sink.flushText())
        return failedCall(StreamStatus::ShortWrite);
    if (progress && !progress(first.length))
        return StreamStatus::Cancelled;
    const ChecksumAlgorithm &algorithm = headerChecksum();
    quint32 total = first.crc;
    const int threads = workerThreads(MostEncoders);
    std::vector<Piece> inFlight(static_cast<size_t>(threads));
    StreamStatus status = StreamStatus::Ok;
    const auto make = [&](int i) {
        Piece &piece = inFlight[size_t(i % threads)];
        pieceAt(size_t(i) + 1, piece);
        readPiece(layout, edit, piece);
        if (piece.status == StreamStatus::Ok)
            encodePiece(makeEncoder, piece);
    };
    const auto take = [&](int i) {
        Piece &piece = inFlight[size_t(i % threads)];
        if (piece.status != StreamStatus::Ok) {
            status = piece.status;
            *failedImage = piece.failedImage;
            return false;
        }
        if (taken)
            taken(piece.bytes.data(), piece.offset, piece.length);
        if (!sink.writeEncoded(piece.text, piece.encoder.get())) {
            status = failedCall(StreamStatus::ShortWrite);
            return false;
        }
        total = algorithm.combine(total, piece.crc, piece.length);
        if (progress && !progress(piece.offset + piece.length)) {
            status = StreamStatus::Cancelled;
            return false;
        }
        return true;
    };
    const StreamStatus ran = runInOrder(int(starts.size()) - 1, threads, threads, make, take);
    *crc = total;
    return status != StreamStatus::Ok ? status : ran;
}
