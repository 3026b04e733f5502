/*
 * Splits the merged image into contiguous shares and writes each on a thread of its own, at
 * absolute offsets of one shared descriptor. Each thread has its own reader, buffer and checksum
 * and stores its result only in its own Share, while the edit and the progress are common to all.
 * Once the threads are done, the shares' checksums are combined in offset order into that of the
 * whole image.
 */
#include "merge/parallelwrite.h"
#include "io/filehelpers.h"
#include "io/parallelwork.h"
#include "io/platform.h"
#include "merge/checksumrun.h"
#include "merge/imagestream.h"
#include "merge/layoutreader.h"
#include "merge/mergeplan.h"

#include <QFileDevice>

#include <vector>

namespace {

constexpr int MostWriters = 8;
// Below this a share costs more to start than it saves.
constexpr qint64 LeastShare = qint64(8) << 20;

struct Share
{
    qint64 begin = 0;
    qint64 end = 0;
    quint32 crc = 0;
    StreamStatus status = StreamStatus::Ok;
    int failedImage = -1;
};

std::vector<Share> splitIntoShares(qint64 length)
{
    // One share for every full 8 MiB, at least one and at most one per worker thread: 20 MiB makes
    // 2 shares, 5 MiB or an empty image makes 1.
    const int count = int(qBound<qint64>(1, length / LeastShare, workerThreads(MostWriters)));
    // Rounded down to whole pieces, so that each share begins on a piece boundary; the last share
    // takes what the rounding leaves over.
    const qint64 step = length / count / StreamPieceSize * StreamPieceSize;
    std::vector<Share> shares(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        shares[size_t(i)].begin = i * step;
        shares[size_t(i)].end = i + 1 < count ? (i + 1) * step : length;
    }
    return shares;
}

// Writes one share piece by piece.
class ShareWriter
{
public:
    // layout and edit must outlive the writer. The edit is called from several threads at once, so
    // it must not keep state between calls.
    ShareWriter(const MergeLayout &layout, const PieceEdit &edit, int fd)
        : reader(layout), edit(edit), fd(fd)
    {
    }

    void write(Share &share, SharedProgress &progress)
    {
        QByteArray buffer(int(StreamPieceSize), Qt::Uninitialized);
        ChecksumRun checksum(headerChecksum());
        for (qint64 offset = share.begin; offset < share.end;) {
            const qint64 length = qMin(share.end - offset, StreamPieceSize);
            share.status = reader.read(buffer.data(), offset, length, &share.failedImage);
            if (share.status != StreamStatus::Ok)
                return;
            if (edit)
                edit(buffer.data(), offset, length);
            // Added after the edit, so that the checksum covers the bytes as they are written, not
            // as they were read.
            checksum.add(buffer.constData(), length);
            if (!writeAt(fd, buffer.constData(), length, offset)) {
                share.status = failedCall(StreamStatus::ShortWrite);
                return;
            }
            offset += length;
            progress.done += length;
            // Looked at after each piece, so a stop takes effect once the piece in hand is
            // written. A share that ends early leaves its crc unset.
            if (progress.stop) {
                share.status = StreamStatus::Cancelled;
                return;
            }
        }
        share.crc = checksum.value();
    }

private:
    LayoutReader reader;
    const PieceEdit &edit;
    const int fd;
};

} // namespace

StreamStatus writeLayoutInParallel(const MergeLayout &layout, QFileDevice &device,
                                   const Progress &progress, quint32 *crc, int *failedImage)
{
    // Nothing of the file goes through Qt's buffer, so the threads write to its descriptor.
    if (!device.flush())
        return failedCall(StreamStatus::ShortWrite);
    const PieceEdit edit
            = fillingCleared(layout, layout.header ? clearingHeader() : PieceEdit());
    std::vector<Share> shares = splitIntoShares(mergedLength(layout));
    SharedProgress shared;
    const auto writeShare = [&](int i) {
        ShareWriter(layout, edit, device.handle()).write(shares[size_t(i)], shared);
    };
    const StreamStatus ran
            = runInParallel(int(shares.size()), int(shares.size()), writeShare, shared, progress);
    if (ran != StreamStatus::Ok)
        return ran;
    const ChecksumAlgorithm &algorithm = headerChecksum();
    // Starts from the checksum of no bytes. Combining depends on the order and on the length of
    // the part appended, so the shares are taken from front to back.
    quint32 total = algorithm.finish(algorithm.start());
    for (const Share &share : shares) {
        if (share.status != StreamStatus::Ok) {
            *failedImage = share.failedImage;
            // If several shares failed, the one nearest the start of the image is reported, and
            // *crc is left alone.
            return share.status;
        }
        total = algorithm.combine(total, share.crc, share.end - share.begin);
    }
    *crc = total;
    return StreamStatus::Ok;
}
