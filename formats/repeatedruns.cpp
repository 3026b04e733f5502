#include "formats/repeatedruns.h"
#include "io/numbertext.h"
#include "formats/sparseimage.h"

#include <QVector>

#include <algorithm>

namespace {

constexpr qint64 ComparePiece = 1 << 20;

ByteRange rangeOf(const ImageRun &run)
{
    return { qint64(run.address), qint64(run.end()) };
}

ImageRun partOf(const ImageRun &run, const ByteRange &part)
{
    return { quint32(part.begin), quint32(part.size()), run.position, run.line,
             run.skip + quint32(part.begin - qint64(run.address)) };
}

// The first address of shared where the two runs' bytes differ; -1 when they agree, -2 when the
// file cannot be read again.
qint64 firstDifference(const SparseImage &image, const ImageRun &a, const ImageRun &b,
                       const ByteRange &shared)
{
    const std::shared_ptr<SparseImage> first = image.withRuns({ partOf(a, shared) });
    const std::shared_ptr<SparseImage> second = image.withRuns({ partOf(b, shared) });
    SparseImage::Reader firstReader(*first);
    SparseImage::Reader secondReader(*second);
    QByteArray x(int(qMin(ComparePiece, shared.size())), Qt::Uninitialized);
    QByteArray y(x.size(), Qt::Uninitialized);
    for (qint64 done = 0; done < shared.size(); done += x.size()) {
        const qint64 length = qMin<qint64>(x.size(), shared.size() - done);
        if (!firstReader.read(done, x.data(), length) || !secondReader.read(done, y.data(), length))
            return -2;
        const auto mismatch = std::mismatch(x.constData(), x.constData() + length, y.constData());
        if (mismatch.first != x.constData() + length)
            return shared.begin + done + (mismatch.first - x.constData());
    }
    return -1;
}

// Runs that overlap one another, resolved into parts that do not, appended to out.
QString resolveCluster(const SparseImage &image, std::vector<ImageRun> cluster,
                       OverlapPolicy policy, std::vector<ImageRun> &out,
                       QVector<ByteRange> &rewritten)
{
    std::sort(cluster.begin(), cluster.end(),
              [](const ImageRun &a, const ImageRun &b) { return a.line > b.line; });
    QVector<ByteRange> covered; // by the runs of later lines
    for (size_t i = 0; i < cluster.size(); ++i) {
        const ByteRange range = rangeOf(cluster[i]);
        for (size_t later = 0; policy == OverlapPolicy::Identical && later < i; ++later) {
            const ByteRange shared = range.intersected(rangeOf(cluster[later]));
            if (shared.isEmpty())
                continue;
            const qint64 at = firstDifference(image, cluster[later], cluster[i], shared);
            if (at == -2)
                return QStringLiteral("cannot be read again");
            if (at >= 0)
                return QStringLiteral("line %1: a record from here on writes address %2 again, "
                                      "with another byte")
                        .arg(cluster[later].line)
                        .arg(hexText(quint64(at), 8));
        }
        const QVector<ByteRange> kept = subtractRanges({ range }, covered);
        for (const ByteRange &part : kept)
            out.push_back(partOf(cluster[i], part));
        rewritten += subtractRanges({ range }, kept);
        covered = joinRanges(covered + QVector<ByteRange> { range });
    }
    return QString();
}

bool hasRepeats(const std::vector<ImageRun> &runs)
{
    quint64 end = 0;
    for (const ImageRun &run : runs) {
        if (run.address < end)
            return true;
        end = qMax(end, run.end());
    }
    return false;
}

} // namespace

QString resolveRepeatedRuns(SparseImage &image, OverlapPolicy policy,
                            QVector<ByteRange> *rewritten)
{
    const std::vector<ImageRun> &runs = image.runList();
    if (!hasRepeats(runs))
        return QString();
    std::vector<ImageRun> resolved;
    resolved.reserve(runs.size());
    for (size_t i = 0; i < runs.size();) {
        size_t next = i + 1;
        quint64 end = runs[i].end();
        for (; next < runs.size() && runs[next].address < end; ++next)
            end = qMax(end, runs[next].end());
        if (next == i + 1) {
            resolved.push_back(runs[i]);
        } else {
            const QString problem = resolveCluster(
                    image, std::vector<ImageRun>(runs.begin() + long(i), runs.begin() + long(next)),
                    policy, resolved, *rewritten);
            if (!problem.isEmpty())
                return problem;
        }
        i = next;
    }
    image.adoptRuns(std::move(resolved));
    *rewritten = joinRanges(*rewritten);
    return QString();
}
