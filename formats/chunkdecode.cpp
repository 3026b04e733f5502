#include "formats/chunkdecode.h"

namespace {

// A run is cut where its records enter another MiB of addresses, so that a reader can start
// near any address without decoding the run from its first record. The cut depends on the
// addresses alone, so a file decoded in chunks is cut where it is cut whole.
constexpr quint64 RunBlock = 1 << 20;

// True when run continues last's records, to be read back with them in one go.
bool continues(const ImageRun &last, const ImageRun &run)
{
    return last.end() == run.address && run.skip == 0
            && last.address / RunBlock == run.address / RunBlock;
}

// The first count of next that the data records before it prove wrong; null when all hold.
const RecordCount *wrongCount(const ChunkDecode &next, qint64 before)
{
    for (const RecordCount &count : next.counts) {
        if (count.stated != before + count.before)
            return &count;
    }
    return nullptr;
}

} // namespace

void ChunkDecode::addRun(const ImageRun &run)
{
    if (!runs.empty() && continues(runs.back(), run)) {
        runs.back().length += run.length;
        return;
    }
    runs.push_back(run);
}

void ChunkDecode::refuse(quint32 line, const QString &why)
{
    refusedLine = line;
    refusal = why;
}

void ChunkDecode::append(ChunkDecode &&next)
{
    if (stopped())
        return;
    // The first fault in line order is the one a reader taking the lines in turn reports.
    if (ended && next.firstRecordLine != 0) {
        refuse(lines + next.firstRecordLine, QStringLiteral("a record after the end record"));
        return;
    }
    const RecordCount *wrong = wrongCount(next, dataRecords);
    if (wrong && (next.refusal.isEmpty() || next.unreadable || wrong->line < next.refusedLine)) {
        refuse(lines + wrong->line,
               QStringLiteral("record count %1, but %2 data records")
                       .arg(wrong->stated)
                       .arg(dataRecords + wrong->before));
        return;
    }
    const quint64 lowest = qMin(lowestAddress, next.lowestAddress);
    const quint64 highest = qMax(highestEnd, next.highestEnd);
    // Which record first made the span too wide is told by a decode of the whole file.
    tooWide = next.tooWide || (highest > lowest && highest - lowest > quint64(MaxDecodedSpan));
    cancelled = next.cancelled;
    if (next.stopped()) {
        refusedLine = lines + next.refusedLine;
        refusal = next.refusal;
        unreadable = next.unreadable;
        return;
    }
    lowestAddress = lowest;
    highestEnd = highest;
    for (ImageRun &run : next.runs)
        run.line += lines;
    auto from = next.runs.begin();
    if (from != next.runs.end() && !runs.empty() && continues(runs.back(), *from))
        runs.back().length += (from++)->length;
    if (runs.capacity() == 0)
        runs = std::move(next.runs);
    else
        runs.insert(runs.end(), from, next.runs.end());
    dataRecords += next.dataRecords;
    if (next.countedRecords)
        countedRecords = next.countedRecords;
    ended = ended || next.ended;
    if (next.start)
        start = next.start;
    if (firstRecordLine == 0 && next.firstRecordLine != 0)
        firstRecordLine = lines + next.firstRecordLine;
    lines += next.lines;
}
