/*
 * Checksums files and merge inputs. A plain file is split into segments that are read in parallel,
 * each with its own stream, and their checksums are joined in file order, which gives what one
 * pass over the file would. Inputs with decoded records are read through an image source instead,
 * without segments.
 */
#include "merge/filechecksum.h"
#include "io/parallelwork.h"
#include "merge/checksumpass.h"
#include "merge/inputsource.h"

#include <QFileInfo>

#include <vector>

namespace {

// Smaller files are checksummed on one thread: starting more would cost more than it saves.
constexpr qint64 MinimumSegment = qint64(32) << 20;
constexpr int MostSegments = 4;

struct Segment
{
    qint64 start = 0;
    qint64 length = 0;
    bool last = false;
    quint32 crc = 0;
    StreamStatus status = StreamStatus::Ok;
};

// The count follows the length, from 1 up to what workerThreads gives: below 64 MiB there is one
// segment, and 100 MiB makes at most three. A length of 0 still makes one segment, so the file is
// opened all the same.
std::vector<Segment> splitIntoSegments(qint64 length, bool toEnd)
{
    const qint64 bySize = length / MinimumSegment;
    const int count = int(qBound<qint64>(1, bySize, workerThreads(MostSegments)));
    // Whole pieces per segment, so the header block stays in the first piece of the first.
    const qint64 step = length / count / StreamPieceSize * StreamPieceSize;
    auto segments = std::vector<Segment>(size_t(count));
    for (int i = 0; i < count; ++i) {
        segments[size_t(i)].start = i * step;
        // The last segment also takes what rounding step down left over, so the lengths add up to
        // the whole.
        segments[size_t(i)].length = i + 1 < count ? step : length - i * step;
    }
    segments.back().last = toEnd;
    return segments;
}

// Each segment reads through a descriptor of its own, so no thread moves another's offset.
void checksumSegment(const QString &path, const PieceEdit &edit, const ChecksumAlgorithm &algorithm,
                     Segment *segment)
{
    FileSource source(path);
    if (!source.open() || !source.seek(segment->start)) {
        segment->status = { StreamStatus::SourceUnreadable, source.error() };
        return;
    }
    PieceEdit shifted;
    if (edit) {
        const qint64 start = segment->start;
        // The stream counts offsets from the start of its segment; adding start gives edit the
        // offset in the file, so an edit of the header block leaves the first piece of later
        // segments alone.
        shifted = [&edit, start](char *piece, qint64 offset, qint64 length) {
            edit(piece, start + offset, length);
        };
    }
    PieceStream stream(nullptr, shifted, {}, algorithm);
    // Only a segment that must finish at the end of the file goes through copy; the others stop
    // where more bytes follow.
    segment->status = segment->last ? stream.copy(source, segment->length)
                                    : stream.copyPart(source, segment->length);
    segment->crc = stream.crc();
}

StreamStatus checksumSegments(const QString &path, qint64 length, bool toEnd, const PieceEdit &edit,
                              const ChecksumAlgorithm &algorithm, quint32 *crc)
{
    std::vector<Segment> segments = splitIntoSegments(length, toEnd);
    SharedProgress unwatched;
    // Each task writes only its own element and the vector is not resized while they run, so no
    // lock is needed.
    const StreamStatus ran = runInParallel(
            int(segments.size()), int(segments.size()),
            [&](int i) { checksumSegment(path, edit, algorithm, &segments[size_t(i)]); },
            unwatched, {});
    if (ran != StreamStatus::Ok)
        return ran;

    quint32 joined = segments.front().crc;
    for (const Segment &segment : segments) {
        // The failure that comes first in the file is returned, and *crc is left as it was.
        if (segment.status != StreamStatus::Ok)
            return segment.status;
        // joined already holds the first segment, which must not count twice. The length passed is
        // that of the later block.
        if (&segment != &segments.front())
            joined = algorithm.combine(joined, segment.crc, segment.length);
    }
    *crc = joined;
    return StreamStatus::Ok;
}

} // namespace

StreamStatus checksumFile(const QString &path, qint64 length, const PieceEdit &edit, quint32 *crc,
                          const ChecksumAlgorithm &algorithm)
{
    return checksumSegments(path, length, true, edit, algorithm, crc);
}

StreamStatus checksumFileStart(const QString &path, qint64 length, const PieceEdit &edit,
                               quint32 *crc, const ChecksumAlgorithm &algorithm)
{
    return checksumSegments(path, length, false, edit, algorithm, crc);
}

StreamStatus checksumInput(const QString &path, std::shared_ptr<const SparseImage> decoded,
                           qint64 length, const PieceEdit &edit, quint32 *crc,
                           const ChecksumAlgorithm &algorithm, quint8 fill)
{
    if (!decoded)
        return checksumFile(path, length, edit, crc, algorithm);
    const std::unique_ptr<ImageSource> source = openImageSource(path, std::move(decoded), 0, fill);
    return checksumImage(*source, length, edit, crc, algorithm);
}

StreamStatus passInput(const QString &path, std::shared_ptr<const SparseImage> decoded,
                       qint64 length, ChecksumPass &pass, quint8 fill)
{
    const std::unique_ptr<ImageSource> source = openImageSource(path, std::move(decoded), 0, fill);
    if (!source)
        return StreamStatus::SourceUnreadable;
    // Only the first length bytes: a UF2 file's last block goes on past its image with fill.
    PieceStream stream(nullptr, [&pass](char *piece, qint64 offset, qint64 length) {
        pass.take(piece, offset, length);
    });
    return stream.copyPart(*source, length);
}

quint32 fileCrc32(const QString &path)
{
    if (path.isEmpty())
        return 0;
    quint32 crc = 0;
    // QFileInfo gives a missing file the size 0; its single segment then fails to open, and the
    // result is 0.
    return checksumFile(path, QFileInfo(path).size(), {}, &crc) == StreamStatus::Ok ? crc : 0;
}
