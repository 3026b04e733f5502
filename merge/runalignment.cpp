#include "merge/runalignment.h"
#include "merge/sparseoutput.h"

namespace {

qint64 roundDown(qint64 value, qint64 unit)
{
    return value - value % unit;
}

qint64 roundUp(qint64 value, qint64 unit)
{
    return roundDown(value + unit - 1, unit);
}

// The padding of one run once aligned, outside the run itself.
QVector<ByteRange> paddingOf(const ByteRange &run, const ByteRange &aligned)
{
    QVector<ByteRange> padding;
    if (aligned.begin < run.begin)
        padding.append({ aligned.begin, run.begin });
    if (run.end < aligned.end)
        padding.append({ run.end, aligned.end });
    return padding;
}

bool removesAny(const AddressFilter &filter, const ByteRange &addresses)
{
    const QVector<ByteRange> kept = filter.keptParts(addresses.begin, addresses.end);
    return kept.size() != 1 || !(kept.front() == addresses);
}

AlignmentCheck runProblem(const ByteRange &run, const AlignmentRules &rules, int alignment)
{
    const ByteRange aligned = alignedRanges({ run }, rules.base, alignment).front();
    if (aligned.begin < 0)
        return { AlignmentProblem::BelowBase, run, -1 };
    if (rules.flashSize && aligned.end > *rules.flashSize)
        return { AlignmentProblem::PastFlash, run, -1 };
    for (const ByteRange &padding : paddingOf(run, aligned)) {
        if (removesAny(rules.filter, padding.shifted(rules.base)))
            return { AlignmentProblem::IntoRemoved, run, -1 };
    }
    return {};
}

// The runs the output holds: the supplied bytes of a sparse one, widened; all of a dense one.
QVector<ByteRange> outputRuns(const MergeLayout &layout, const AlignmentRules &rules)
{
    if (!rules.sparse)
        return { { 0, mergedLength(layout) } };
    return alignedRanges(suppliedRanges(layout), rules.base, runAlignment(rules));
}

} // namespace

bool isAlignment(int count)
{
    return count >= 2 && count <= 4096 && (count & (count - 1)) == 0;
}

int runAlignment(const AlignmentRules &rules)
{
    return rules.sparse ? qMax(rules.align, rules.byteSwap) : 1;
}

QVector<ByteRange> alignedRanges(const QVector<ByteRange> &ranges, qint64 base, int alignment)
{
    if (alignment <= 1)
        return ranges;
    QVector<ByteRange> aligned;
    for (const ByteRange &range : ranges)
        aligned.append({ roundDown(base + range.begin, alignment) - base,
                         roundUp(base + range.end, alignment) - base });
    return joinRanges(aligned);
}

qint64 wholeWordsLength(qint64 length, int byteSwap)
{
    return byteSwap > 1 ? roundUp(length, byteSwap) : length;
}

AlignmentCheck checkAlignment(const MergeLayout &layout, const AlignmentRules &rules,
                              const FlashLayout &flash)
{
    if (rules.byteSwap > 1 && rules.base % rules.byteSwap != 0)
        return { AlignmentProblem::SwapBase, {}, -1 };
    const int alignment = runAlignment(rules);
    if (alignment > 1) {
        for (const ByteRange &run : suppliedRanges(layout)) {
            const AlignmentCheck check = runProblem(run, rules, alignment);
            if (check.problem != AlignmentProblem::None)
                return check;
        }
    }
    for (int i = 0; rules.align > 1 && i < flash.regions.size(); ++i) {
        if (flash.regions[i].range.begin % rules.align != 0)
            return { AlignmentProblem::RegionStart, {}, i };
    }
    for (const ByteRange &run : outputRuns(layout, rules)) {
        if (run.begin % rules.formatWord != 0 || run.end % rules.formatWord != 0)
            return { AlignmentProblem::CutsWord, run, -1 };
    }
    return {};
}
