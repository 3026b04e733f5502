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

// The data records a count of next states rightly: those of its part, which may begin in the
// chunks before, where partRecords of them stand.
qint64 countedBy(const RecordCount &count, qint64 partRecords)
{
    return count.afterEnd ? count.before : partRecords + count.before;
}

// The first count of next that the data records before it prove wrong; null when all hold.
const RecordCount *wrongCount(const ChunkDecode &next, qint64 partRecords)
{
    for (const RecordCount &count : next.counts) {
        if (count.stated != countedBy(count, partRecords))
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

void ChunkDecode::refuse(quint32 line, const ReadProblem &why)
{
    refusedLine = line;
    refusal = why;
}

void ChunkDecode::append(ChunkDecode &&next)
{
    if (stopped())
        return;
    // The first fault in line order is the one a reader taking the lines in turn reports.
    const qint64 partRecords = dataRecords - dataBeforeEnd;
    const RecordCount *wrong = wrongCount(next, partRecords);
    if (wrong && (next.refusal.isNone() || next.unreadable || wrong->line < next.refusedLine)) {
        const qint64 counted = countedBy(*wrong, partRecords);
        ReadProblem problem = readProblem(ReadProblemCode::RecordCount,
                                          { QString::number(wrong->stated),
                                            QString::number(counted) });
        problem.count = counted;
        refuse(lines + wrong->line, problem);
        return;
    }
    const quint64 lowest = qMin(lowestAddress, next.lowestAddress);
    const quint64 highest = qMax(highestEnd, next.highestEnd);
    // Which record first made the span too wide is told by a decode of the whole file.
    tooWide = next.tooWide || (highest > lowest && highest - lowest > widestSpan);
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
    if (next.ended)
        dataBeforeEnd = dataRecords + next.dataBeforeEnd;
    dataRecords += next.dataRecords;
    if (next.countedRecords)
        countedRecords = next.countedRecords;
    if (afterEndLine == 0 && ended && next.firstRecordLine != 0)
        afterEndLine = lines + next.firstRecordLine;
    else if (afterEndLine == 0 && next.afterEndLine != 0)
        afterEndLine = lines + next.afterEndLine;
    starts.append(next.starts, lines, ended, next.ended);
    ended = ended || next.ended;
    if (firstRecordLine == 0 && next.firstRecordLine != 0)
        firstRecordLine = lines + next.firstRecordLine;
    lines += next.lines;
}
