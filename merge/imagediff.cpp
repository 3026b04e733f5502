#include "merge/imagediff.h"
#include "merge/placedreader.h"

#include <algorithm>
#include <cstring>
#include <limits>

void RangeTally::add(const ByteRange &range)
{
    byteCount += range.size();
    if (total > 0 && range.begin == last.end) {
        last.end = range.end;
        if (first.size() == total)
            first.last().end = range.end;
        return;
    }
    last = range;
    if (first.size() < Limit)
        first.append(range);
    ++total;
}

namespace {

constexpr qint64 ComparePiece = 1 << 20;

constexpr qint64 NoAddress = std::numeric_limits<qint64>::max();

// A walk through a list of ranges, asked for ascending addresses only.
class RangeCursor
{
public:
    explicit RangeCursor(const QVector<ByteRange> &ranges) : ranges(ranges) { }

    bool contains(qint64 address)
    {
        skipTo(address);
        return next < ranges.size() && ranges[next].contains(address);
    }
    // The first address after address where a range begins or ends; NoAddress when none.
    qint64 boundaryAfter(qint64 address)
    {
        skipTo(address);
        if (next == ranges.size())
            return NoAddress;
        return ranges[next].begin > address ? ranges[next].begin : ranges[next].end;
    }

private:
    void skipTo(qint64 address)
    {
        while (next < ranges.size() && ranges[next].end <= address)
            ++next;
    }

    const QVector<ByteRange> &ranges;
    int next = 0;
};

// Adds the runs of addresses in [at, at + length) where a and b differ.
void tallyDifferences(const char *a, const char *b, qint64 at, qint64 length, RangeTally &tally)
{
    for (qint64 i = 0; i < length;) {
        const auto mismatch = std::mismatch(a + i, a + length, b + i);
        i = mismatch.first - a;
        if (i == length)
            return;
        qint64 end = i;
        while (end < length && a[end] != b[end])
            ++end;
        tally.add({ at + i, at + end });
        i = end;
    }
}

class Comparison
{
public:
    Comparison(const DiffSide &first, const DiffSide &second, const DiffOptions &options)
        : options(options), readers { PlacedReader(first.image), PlacedReader(second.image) }
    {
    }

    // Compares [begin, end), which each side holds whole (in) or not at all.
    bool compare(const ByteRange &range, const bool in[2], ImageDiff &diff)
    {
        if (!in[0] && !in[1])
            return true;
        if (!options.fill && !(in[0] && in[1])) {
            (in[0] ? diff.onlyFirst : diff.onlySecond).add(range);
            return true;
        }
        for (qint64 at = range.begin; at < range.end; at += ComparePiece) {
            const qint64 length = qMin(ComparePiece, range.end - at);
            for (int side = 0; side < 2; ++side) {
                if (!take(side, in[side], at, length)) {
                    diff.status = StreamStatus::ShortRead;
                    diff.failedSide = side;
                    return false;
                }
            }
            tallyDifferences(pieces[0].constData(), pieces[1].constData(), at, length,
                             diff.different);
        }
        return true;
    }

private:
    bool take(int side, bool in, qint64 at, qint64 length)
    {
        pieces[side].resize(int(length));
        if (in)
            return readers[side].read(at, pieces[side].data(), length);
        std::memset(pieces[side].data(), *options.fill, size_t(length));
        return true;
    }

    const DiffOptions &options;
    PlacedReader readers[2];
    QByteArray pieces[2];
};

} // namespace

ImageDiff diffImages(const DiffSide &first, const DiffSide &second, const DiffOptions &options)
{
    ImageDiff diff;
    RangeCursor inFirst(first.ranges);
    RangeCursor inSecond(second.ranges);
    RangeCursor ignored(options.ignored);
    Comparison comparison(first, second, options);
    // From one boundary of the three lists to the next, each side holds every byte or none.
    qint64 at = qMin(first.ranges.isEmpty() ? NoAddress : first.ranges.first().begin,
                     second.ranges.isEmpty() ? NoAddress : second.ranges.first().begin);
    while (at != NoAddress) {
        const bool in[2] = { inFirst.contains(at), inSecond.contains(at) };
        const bool left = ignored.contains(at);
        const qint64 next = qMin(qMin(inFirst.boundaryAfter(at), inSecond.boundaryAfter(at)),
                                 ignored.boundaryAfter(at));
        if (next == NoAddress)
            break;
        if (!left && !comparison.compare({ at, next }, in, diff))
            break;
        at = next;
    }
    return diff;
}
