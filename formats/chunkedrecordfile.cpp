#include "formats/chunkedrecordfile.h"
#include "io/numbertext.h"
#include "io/parallelwork.h"
#include "io/platform.h"
#include "formats/chunkbytes.h"
#include "formats/firstrewrite.h"
#include "formats/recordfilereader.h"
#include "formats/repeatedruns.h"
#include "formats/textlines.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

#include <cstring>

namespace {

constexpr int MostChunkThreads = 8;
// Below this a chunk costs more to start than it saves.
constexpr qint64 LeastChunkBytes = qint64(4) << 20;

qint64 chunkBytesFor(qint64 size)
{
    const int threads = workerThreads(MostChunkThreads);
    return qMax(LeastChunkBytes, (size + threads - 1) / threads);
}

ChunkDecode unreadableChunk(const QString &why)
{
    ChunkDecode chunk;
    chunk.refuse(0, readProblem(ReadProblemCode::CannotRead, { why }));
    chunk.unreadable = true;
    return chunk;
}

// Moves lines to the first line that starts in [from, to) and may start a chunk; false when
// there is none, and the chunk before reads on over this one.
bool seekChunkStart(TextLines &lines, const RecordDecoder &decoder, qint64 from, qint64 to)
{
    const char *line = nullptr;
    int length = 0;
    // The rest of the line that holds the byte before from.
    if (!lines.seek(from - 1, 1) || !lines.next(&line, &length))
        return false;
    while (lines.next(&line, &length) && lines.lineStart() < to) {
        if (decoder.startsChunk(line, length))
            return lines.seek(lines.lineStart(), 1);
    }
    return false;
}

// Decodes the lines from the first that may start a chunk in [from, to) up to the first such
// line of the next chunk, so that every line is decoded once, with what the lines before it
// set.
ChunkDecode decodeChunkAt(ImageFormat format, const QString &path, qint64 from, qint64 to,
                          SharedProgress &progress, ChunkBytes *bytes, quint64 widest)
{
    TextLines lines(path);
    if (!lines.open())
        return unreadableChunk(lines.errorString());
    const std::unique_ptr<RecordDecoder> decoder = makeRecordDecoder(format);
    if (from > 0 && !seekChunkStart(lines, *decoder, from, to))
        return lines.failed() ? unreadableChunk(lines.errorString()) : ChunkDecode();
    ChunkDecode decoded = decoder->decodeChunk(lines, to, progress, bytes, widest);
    if (bytes)
        bytes->finish();
    return decoded;
}

// Tells taker where the file's data starts, read from its first lines; false when it takes
// none of it.
bool beginTaking(ChunkBytesTaker *taker, ImageFormat format, const QString &path, int chunks)
{
    if (!taker)
        return false;
    TextLines lines(path);
    const std::optional<quint64> first
            = lines.open() ? makeRecordDecoder(format)->firstDataAddress(lines) : std::nullopt;
    return first && taker->begin(*first, chunks);
}

// Whether two of the runs, in address order, share an address: one look at each, with nothing
// allocated, for the many files that hold millions of runs and no overlap.
bool anyRunsOverlap(const std::vector<ImageRun> &byAddress)
{
    for (size_t i = 1, reaching = 0; i < byAddress.size(); ++i) {
        if (byAddress[i].address < byAddress[reaching].end())
            return true;
        if (byAddress[i].end() > byAddress[reaching].end())
            reaching = i;
    }
    return false;
}

// Runs that share an address: the first record, in the order of the lines, that writes an
// address an earlier record wrote is the one refused, as a reader taking the lines in turn
// would refuse it.
ReadProblem overlapProblem(const SparseImage &image, ImageFormat format, const QString &path)
{
    if (!anyRunsOverlap(image.runList()))
        return {};
    std::vector<ImageRun> runs = image.runList();
    std::sort(runs.begin(), runs.end(), [](const ImageRun &a, const ImageRun &b) {
        return a.line != b.line ? a.line < b.line : a.skip < b.skip;
    });
    const std::optional<Rewrite> rewrite = firstRewrite(runs);
    if (!rewrite)
        return {};
    const ImageRun &later = runs[rewrite->later];
    const ImageRun &earlier = runs[rewrite->earlier];
    const auto overlapText = [](quint32 line, quint64 address) {
        return readProblem(ReadProblemCode::WritesAgain, { hexText(address, 8) }).atLine(line);
    };
    // Walks the later run's records to the first that writes into the earlier run; the runs
    // before lie apart, so no record before it writes an address twice.
    RecordFileReader reader(path, format);
    quint64 address = later.address;
    quint64 skip = later.skip;
    const unsigned char *data = nullptr;
    int length = 0;
    if (reader.open() && reader.seek(later.position, later.line)) {
        while (address < later.end() && reader.nextData(&data, &length)) {
            const quint64 taken = qMin<quint64>(quint64(length), skip);
            skip -= taken;
            const quint64 recordStart = address;
            address += quint64(length) - taken;
            if (address > earlier.address && recordStart < earlier.end())
                return overlapText(quint32(reader.lineNumber()),
                                   qMax<quint64>(recordStart, earlier.address));
        }
    }
    return overlapText(later.line, rewrite->address);
}

DecodedImage refused(quint64 lineNumber, const ReadProblem &why)
{
    return refusedImage(why.atLine(lineNumber));
}

// The chunks one after the other, as one decode of the whole file.
ChunkDecode joinChunks(std::vector<ChunkDecode> &chunks, quint64 widest)
{
    ChunkDecode whole;
    whole.widestSpan = widest;
    if (chunks.size() > 1) {
        size_t runs = 0;
        for (const ChunkDecode &chunk : chunks)
            runs += chunk.runs.size();
        whole.runs.reserve(runs);
    }
    for (ChunkDecode &chunk : chunks) {
        whole.append(std::move(chunk));
        chunk = ChunkDecode(); // its runs are whole's now; the room goes back at once
    }
    return whole;
}

} // namespace

DecodedImage decodeRecordFile(ImageFormat format, const QString &path,
                              const DecodeOptions &options, qint64 chunkBytes)
{
    ChunkBytesTaker *bytes = options.bytes;
    const quint64 widest = widestSpan(options.anySpan);
    const qint64 size = QFileInfo(path).size();
    if (chunkBytes <= 0)
        chunkBytes = chunkBytesFor(size);
    const int count = int(qMax<qint64>(1, (size + chunkBytes - 1) / chunkBytes));
    // Stamped before the first read, so that a change while it is read is seen later.
    auto image = std::make_shared<SparseImage>(format, path);
    std::vector<ChunkDecode> chunks(static_cast<size_t>(count));
    const bool taking = beginTaking(bytes, format, path, count);
    SharedProgress shared;
    const auto decodeChunk = [&](int i) {
        const qint64 to
                = i + 1 < count ? (i + 1) * chunkBytes : std::numeric_limits<qint64>::max();
        const std::unique_ptr<ChunkBytes> taker = taking ? bytes->chunk(i) : nullptr;
        chunks[size_t(i)] = decodeChunkAt(format, path, i * chunkBytes, to, shared, taker.get(),
                                          widest);
    };
    const StreamStatus ran = runInParallel(count, workerThreads(MostChunkThreads), decodeChunk,
                                           shared, options.progress);
    if (ran != StreamStatus::Ok)
        return ran.error != 0 ? unreadableImage(errorText(ran.error))
                              : refusedImage(readProblem(ReadProblemCode::OutOfResources));
    ChunkDecode whole = joinChunks(chunks, widest);
    if (whole.cancelled) {
        DecodedImage cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    // Rare enough to take the lines in turn again, which names the record that went too wide.
    if (whole.tooWide && count > 1)
        return decodeRecordFile(format, path, options, size + 1);
    if (whole.unreadable) {
        DecodedImage unreadable = refusedImage(whole.refusal);
        unreadable.unreadable = true;
        return unreadable;
    }
    if (!whole.refusal.isNone())
        return refused(whole.refusedLine, whole.refusal);
    image->adoptRuns(std::move(whole.runs));
    QVector<ByteRange> rewritten;
    const ReadProblem overlap = options.overlaps == OverlapPolicy::Error
            ? overlapProblem(*image, format, path)
            : resolveRepeatedRuns(*image, options.overlaps, &rewritten);
    if (!overlap.isNone())
        return refusedImage(overlap);
    // The most common S-record converter ends a file with its S5 count and no S7..S9 unless it
    // is given a start address; a count that matches proves no line was lost.
    const bool counted = whole.countedRecords && *whole.countedRecords == whole.dataRecords;
    if (!whole.ended && !counted)
        return refused(quint64(whole.lines) + 1, makeRecordDecoder(format)->missingEnd());
    if (image->isEmpty())
        return refusedImage(readProblem(ReadProblemCode::NoDataRecords));
    if (taking)
        image->setCopy(bytes->copyOf(*image));
    DecodedImage decoded;
    decoded.image = image;
    const FileStart start = whole.starts.resolve();
    decoded.start = start.start;
    decoded.otherStart = start.other;
    decoded.afterEndLine = whole.afterEndLine;
    decoded.rewritten = rewritten;
    return decoded;
}
