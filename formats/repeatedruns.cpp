#include "formats/repeatedruns.h"
#include "io/numbertext.h"
#include "formats/recordfilereader.h"
#include "formats/sparseimage.h"

#include <QVector>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The bytes of a cluster kept in memory at most; past it, what was read is read again.
constexpr qint64 MostKeptBytes = qint64(64) << 20;

ByteRange rangeOf(const ImageRun &run)
{
    return { qint64(run.address), qint64(run.end()) };
}

ImageRun partOf(const ImageRun &run, const ByteRange &part)
{
    return { quint32(part.begin), quint32(part.size()), run.position, run.line,
             run.skip + quint32(part.begin - qint64(run.address)) };
}

// The bytes of a cluster's runs, read again through one reader of the file and kept, so that
// however many records write an address, each run is read about once.
class ClusterBytes
{
public:
    ClusterBytes(const SparseImage &image, const std::vector<ImageRun> &runs)
        : image(image), runs(runs), kept(runs.size())
    {
    }

    // The bytes of runs[index]; empty when the file cannot be read again.
    QByteArray of(size_t index);

private:
    bool read(const ImageRun &run, char *out);

    const SparseImage &image;
    const std::vector<ImageRun> &runs;
    std::unique_ptr<RecordFileReader> file;
    std::vector<QByteArray> kept;
    qint64 keptBytes = 0;
};

QByteArray ClusterBytes::of(size_t index)
{
    if (!kept[index].isEmpty())
        return kept[index];
    const ImageRun &run = runs[index];
    if (keptBytes + run.length > MostKeptBytes) {
        std::fill(kept.begin(), kept.end(), QByteArray());
        keptBytes = 0;
    }
    if (!file && !(file = image.openRecords()))
        return QByteArray();
    QByteArray bytes(int(run.length), Qt::Uninitialized);
    if (!read(run, bytes.data()))
        return QByteArray();
    keptBytes += run.length;
    kept[index] = bytes;
    return bytes;
}

bool ClusterBytes::read(const ImageRun &run, char *out)
{
    if (!file->seek(run.position, run.line))
        return false;
    quint64 skip = run.skip;
    const unsigned char *data = nullptr;
    int length = 0;
    for (quint32 done = 0; done < run.length;) {
        if (!file->nextData(&data, &length))
            return false;
        const int skipped = int(qMin<quint64>(skip, quint64(length)));
        skip -= quint64(skipped);
        const quint32 taken = qMin(quint32(length - skipped), run.length - done);
        std::memcpy(out + done, data + skipped, taken);
        done += taken;
    }
    return true;
}

// A kept piece of a run, and the run of the cluster it is from.
struct Part
{
    ImageRun run;
    size_t source;
};

// The pieces kept so far, by their first address; they lie apart.
using Parts = std::map<qint64, Part>;

// The pieces that share addresses with range, in address order.
std::vector<Parts::iterator> partsOver(Parts &parts, const ByteRange &range)
{
    auto from = parts.upper_bound(range.begin);
    if (from != parts.begin() && qint64(std::prev(from)->second.run.end()) > range.begin)
        --from;
    std::vector<Parts::iterator> over;
    for (auto part = from; part != parts.end() && part->first < range.end; ++part)
        over.push_back(part);
    return over;
}

// Under Identical, why cluster[i] writes another byte than the later records whose pieces lie
// over it, or an empty string. All records after it agree where they meet, so each address is
// compared with the piece that keeps it; the latest record that differs is named, as a reader
// going back from the last line finds it.
ReadProblem changedByte(ClusterBytes &bytes, const std::vector<ImageRun> &cluster, size_t i,
                    const std::vector<Parts::iterator> &over)
{
    const QByteArray mine = bytes.of(i);
    if (mine.isEmpty())
        return readProblem(ReadProblemCode::CannotReadAgain);
    const ByteRange range = rangeOf(cluster[i]);
    quint32 line = 0;
    qint64 address = -1;
    for (const Parts::iterator &part : over) {
        const ImageRun &source = cluster[part->second.source];
        if (address >= 0 && source.line < line)
            continue;
        const QByteArray theirs = bytes.of(part->second.source);
        if (theirs.isEmpty())
            return readProblem(ReadProblemCode::CannotReadAgain);
        const ByteRange shared = range.intersected(rangeOf(part->second.run));
        const char *a = mine.constData() + (shared.begin - range.begin);
        const char *b = theirs.constData() + (shared.begin - qint64(source.address));
        const auto mismatch = std::mismatch(a, a + shared.size(), b);
        if (mismatch.first == a + shared.size())
            continue;
        const qint64 at = shared.begin + (mismatch.first - a);
        if (address < 0 || source.line > line || at < address) {
            line = source.line;
            address = at;
        }
    }
    if (address < 0)
        return {};
    return readProblem(ReadProblemCode::WritesAgainDifferently, { hexText(quint64(address), 8) })
            .atLine(line);
}

// Runs that overlap one another, resolved into parts that do not, appended to out. The runs
// are taken from the last line back, each keeping what no later one wrote.
ReadProblem resolveCluster(const SparseImage &image, std::vector<ImageRun> cluster,
                           OverlapPolicy policy, std::vector<ImageRun> &out,
                           QVector<ByteRange> &rewritten)
{
    std::sort(cluster.begin(), cluster.end(),
              [](const ImageRun &a, const ImageRun &b) { return a.line > b.line; });
    ClusterBytes bytes(image, cluster);
    Parts parts;
    for (size_t i = 0; i < cluster.size(); ++i) {
        const ByteRange range = rangeOf(cluster[i]);
        const std::vector<Parts::iterator> over = partsOver(parts, range);
        if (policy == OverlapPolicy::Identical && !over.empty()) {
            const ReadProblem problem = changedByte(bytes, cluster, i, over);
            if (!problem.isNone())
                return problem;
        }
        qint64 at = range.begin;
        const auto keep = [&](qint64 to) {
            if (to > at)
                parts.emplace(at, Part { partOf(cluster[i], { at, to }), i });
        };
        for (const Parts::iterator &part : over) {
            const ByteRange shared = range.intersected(rangeOf(part->second.run));
            keep(shared.begin);
            rewritten.append(shared);
            at = shared.end;
        }
        keep(range.end);
    }
    for (const auto &part : parts)
        out.push_back(part.second.run);
    return {};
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

ReadProblem resolveRepeatedRuns(SparseImage &image, OverlapPolicy policy,
                                QVector<ByteRange> *rewritten)
{
    const std::vector<ImageRun> &runs = image.runList();
    if (!hasRepeats(runs))
        return {};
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
            const ReadProblem problem = resolveCluster(
                    image, std::vector<ImageRun>(runs.begin() + long(i), runs.begin() + long(next)),
                    policy, resolved, *rewritten);
            if (!problem.isNone())
                return problem;
        }
        i = next;
    }
    image.adoptRuns(std::move(resolved));
    *rewritten = joinRanges(*rewritten);
    return {};
}
