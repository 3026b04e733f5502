#include "formats/recorddecoder.h"
#include "io/numbertext.h"
#include "io/parallelwork.h"
#include "formats/chunkbytes.h"
#include "formats/intelhexdecoder.h"
#include "formats/srecorddecoder.h"
#include "formats/titxtdecoder.h"
#include "formats/textlines.h"

namespace {

// How often a chunk reports how far it has been read and looks whether to stop.
constexpr quint32 ProgressLines = 1 << 14;

// Beyond this many runs the list grows as it needs to.
constexpr qint64 MostReservedRuns = qint64(8) << 20;

// A file whose data starts further in is read without its first address.
constexpr int FirstDataLines = 4096;

} // namespace

ReadProblem RecordDecoder::addData(quint64 address, const unsigned char *data, int length,
                                   int skip)
{
    if (length == 0)
        return {};
    const quint64 end = address + quint64(length);
    if (end - 1 > quint64(MaxAddress))
        return readProblem(ReadProblemCode::RunsPastAddressSpace, { hexText(address, 8) });
    chunk.lowestAddress = qMin(chunk.lowestAddress, address);
    chunk.highestEnd = qMax(chunk.highestEnd, end);
    if (chunk.highestEnd - chunk.lowestAddress > chunk.widestSpan)
        return spanTooWide();
    chunk.addRun({ quint32(address), quint32(length), linePosition, lineNumber, quint32(skip) });
    if (bytes)
        bytes->take(address, data, length);
    return {};
}

void RecordDecoder::endHere()
{
    chunk.starts.endPart(chunk.ended);
    chunk.ended = true;
    chunk.dataBeforeEnd = chunk.dataRecords;
}

void RecordDecoder::countRecords(qint64 stated)
{
    chunk.counts.append(
            { lineNumber, stated, chunk.dataRecords - chunk.dataBeforeEnd, chunk.ended });
    chunk.countedRecords = stated;
}

ChunkDecode RecordDecoder::decodeChunk(TextLines &lines, qint64 end, SharedProgress &progress,
                                       ChunkBytes *taker, quint64 widestSpan)
{
    chunk = ChunkDecode();
    chunk.widestSpan = widestSpan;
    bytes = taker;
    // No data record is shorter than 14 characters with its line end, and a chunk reads on to
    // the next extended address, at most 64 KiB of one-byte records further. The room is
    // reserved, not touched, so a chunk of long runs costs nothing for it.
    const qint64 span = qMin(lines.size(), end) - lines.position();
    chunk.runs.reserve(size_t(qBound<qint64>(16, span / 14 + 0x10000, MostReservedRuns)));
    qint64 reported = lines.position();
    const char *line = nullptr;
    int length = 0;
    while (lines.next(&line, &length)) {
        linePosition = quint64(lines.lineStart());
        lineNumber = quint32(lines.lineNumber());
        if (lines.lineStart() >= end && startsChunk(line, length)) {
            --lineNumber;
            break;
        }
        chunk.lines = lineNumber;
        if (length == 0)
            continue;
        if (lineNumber % ProgressLines == 0) {
            progress.done += lines.position() - reported;
            reported = lines.position();
            if (progress.stop) {
                chunk.cancelled = true;
                return std::move(chunk);
            }
        }
        if (chunk.ended && chunk.afterEndLine == 0)
            chunk.afterEndLine = lineNumber;
        if (chunk.firstRecordLine == 0)
            chunk.firstRecordLine = lineNumber;
        const ReadProblem why = take(line, length);
        if (!why.isNone()) {
            chunk.refuse(lineNumber, why);
            return std::move(chunk);
        }
    }
    if (lines.tooLong())
        chunk.refuse(quint32(lines.lineNumber()) + 1,
                     readProblem(ReadProblemCode::LineTooLong,
                                 { QString::number(MostLineBytes >> 20) }));
    if (lines.failed()) {
        chunk.refuse(lineNumber, readProblem(ReadProblemCode::CannotRead, { lines.errorString() }));
        chunk.unreadable = true;
    }
    progress.done += lines.position() - reported;
    return std::move(chunk);
}

std::optional<quint64> RecordDecoder::firstDataAddress(TextLines &lines)
{
    chunk = ChunkDecode();
    bytes = nullptr;
    const char *line = nullptr;
    int length = 0;
    for (int read = 0; chunk.runs.empty() && read < FirstDataLines; ++read) {
        if (!lines.next(&line, &length) || (length != 0 && !take(line, length).isNone()))
            return std::nullopt;
    }
    if (chunk.runs.empty())
        return std::nullopt;
    return chunk.runs.front().address;
}

std::unique_ptr<RecordDecoder> makeRecordDecoder(ImageFormat format)
{
    if (format == ImageFormat::SRecord)
        return std::make_unique<SRecordDecoder>();
    if (format == ImageFormat::TiTxt)
        return std::make_unique<TiTxtDecoder>();
    return std::make_unique<IntelHexDecoder>();
}
