#include "merge/imagediff.h"
#include "merge/placedreader.h"

#include <algorithm>
#include <cstring>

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

// Whether an address lies in a list of ranges, asked for ascending addresses only.
class RangeCursor
{
public:
    explicit RangeCursor(const QVector<ByteRange> &ranges) : ranges(ranges) { }
    bool contains(qint64 address)
    {
        while (next < ranges.size() && ranges[next].end <= address)
            ++next;
        return next < ranges.size() && ranges[next].contains(address);
    }

private:
    const QVector<ByteRange> &ranges;
    int next = 0;
};

// Every address where some range of these lists begins or ends, ascending: between two of
// them, each side either holds every byte or none.
QVector<qint64> boundariesOf(const QVector<const QVector<ByteRange> *> &lists)
{
    QVector<qint64> points;
    for (const QVector<ByteRange> *list : lists) {
        for (const ByteRange &range : *list)
            points << range.begin << range.end;
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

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
    const QVector<qint64> points
            = boundariesOf({ &first.ranges, &second.ranges, &options.ignored });
    RangeCursor inFirst(first.ranges);
    RangeCursor inSecond(second.ranges);
    RangeCursor ignored(options.ignored);
    Comparison comparison(first, second, options);
    for (int i = 1; i < points.size(); ++i) {
        const ByteRange range { points[i - 1], points[i] };
        const bool in[2] = { inFirst.contains(range.begin), inSecond.contains(range.begin) };
        if (!ignored.contains(range.begin) && !comparison.compare(range, in, diff))
            break;
    }
    return diff;
}
