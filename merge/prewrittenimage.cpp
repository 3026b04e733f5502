#include "merge/prewrittenimage.h"
#include "io/platform.h"
#include "formats/recordfilereader.h"
#include "formats/sparseimage.h"
#include "merge/checksumrun.h"
#include "merge/headerblock.h"
#include "merge/imagestream.h"
#include "merge/layoutmerge.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

constexpr qint64 WritebackBytes = qint64(8) << 20;
// A chunk's piece in flight: less than the image's pieces, as each of eight decoding threads
// holds one beside its chunk's runs.
constexpr int PieceBytes = 256 << 10;

// Gathers the bytes of one chunk, and the fill between them, into a piece, and writes each
// piece at its offset once it is full.
class ShareFiller : public ChunkBytes
{
public:
    ShareFiller(PrewrittenImage::Share &share, int fd, quint64 base, quint8 fill,
                PrewrittenImage::Stop &stop)
        : share(share), fd(fd), base(base), fill(fill), stop(stop)
    {
    }

    void take(quint64 address, const unsigned char *data, int length) override
    {
        if (!good())
            return;
        const qint64 offset = qint64(address - base);
        if (address < base || (share.begin >= 0 && offset < next)) {
            // The records went back: an image whose place is known only once it is indexed.
            abandon();
            return;
        }
        if (share.begin < 0)
            startAt(offset);
        fillTo(offset);
        add(reinterpret_cast<const char *>(data), length);
    }

    void finish() override
    {
        if (share.begin < 0 || !good())
            return;
        flush();
        share.end = next;
        share.crc = checksum.value();
        share.written = good();
    }

    // Fill alone from offset from up to to, for a gap between the chunks' shares.
    void fillBetween(qint64 from, qint64 to)
    {
        startAt(from);
        fillTo(to);
        finish();
    }

private:
    bool good() const { return written && !stop.abandoned.load(std::memory_order_relaxed); }
    void abandon()
    {
        written = false;
        stop.abandoned = true;
    }
    void startAt(qint64 offset)
    {
        share.begin = offset;
        pieceStart = offset;
        next = offset;
    }
    int room() const { return piece.size() - used; }

    void fillTo(qint64 offset)
    {
        while (next < offset && written) {
            const int length = int(qMin<qint64>(offset - next, room()));
            std::memset(piece.data() + used, fill, size_t(length));
            advance(length);
        }
    }

    void add(const char *data, int length)
    {
        while (length > 0 && written) {
            const int taken = qMin(length, room());
            std::memcpy(piece.data() + used, data, size_t(taken));
            data += taken;
            length -= taken;
            advance(taken);
        }
    }

    void advance(int length)
    {
        used += length;
        next += length;
        if (used == piece.size())
            flush();
    }

    void flush()
    {
        if (used == 0)
            return;
        clearHeader(piece.data(), pieceStart, used);
        checksum.add(piece.constData(), used);
        if (!writeAt(fd, piece.constData(), used, pieceStart)) {
            int none = 0;
            stop.writeError.compare_exchange_strong(none, errno ? errno : EIO);
            abandon();
        }
        // The disk starts on what is written while the rest is decoded, so that the sync
        // before the commit has less left to wait for.
        const qint64 before = stop.written.fetch_add(used);
        if ((before + used) / WritebackBytes != before / WritebackBytes)
            startWriteback(fd);
        pieceStart += used;
        used = 0;
    }

    PrewrittenImage::Share &share;
    const int fd;
    const quint64 base;
    const quint8 fill;
    PrewrittenImage::Stop &stop;
    const PieceEdit clearHeader = clearingHeader();
    ChecksumRun checksum;
    QByteArray piece = QByteArray(PieceBytes, Qt::Uninitialized);
    qint64 pieceStart = 0; // the image offset of the piece's first byte
    int used = 0;
    qint64 next = 0; // the image offset that follows the last byte taken
    bool written = true;
};

} // namespace

bool PrewrittenImage::open(const QString &path, quint8 fillByte)
{
    // Opening a FIFO would wait for its reader, and a device is written in place.
    const QFileInfo info(path);
    if (path == QLatin1String("-") || (info.exists() && !info.isFile()))
        return false;
    output = std::make_unique<OutputTarget>(path);
    if (!output->open() || !output->canSeek()
        || !isRegularFile(output->device().handle())) {
        output.reset();
        return false;
    }
    fd = output->device().handle();
    fill = fillByte;
    return true;
}

StreamStatus PrewrittenImage::writeFailure() const
{
    return { StreamStatus::ShortWrite, stop.writeError.load() };
}

bool PrewrittenImage::begin(quint64 firstAddress, int chunks)
{
    if (!output)
        return false;
    base = firstAddress;
    shares.assign(size_t(chunks), Share());
    return true;
}

std::unique_ptr<ChunkBytes> PrewrittenImage::chunk(int index)
{
    return std::make_unique<ShareFiller>(shares[size_t(index)], fd, base, fill, stop);
}

bool PrewrittenImage::holds(const MergeLayout &layout) const
{
    if (!output || shares.empty() || stop.abandoned || layout.images.size() != 1 || !layout.header
        || !layout.checksums.isEmpty() || !layout.cleared.isEmpty() || layout.fill != fill)
        return false;
    const ImagePlacement &image = layout.images.first();
    if (!image.decoded || image.start != 0 || image.decoded->lowest() != base
        || mergedLength(layout) != image.size)
        return false;
    qint64 end = -1;
    for (const Share &share : shares) {
        if (share.begin < 0)
            continue;
        if (!share.written || share.begin < qMax<qint64>(end, 0) || (end < 0 && share.begin != 0))
            return false;
        end = share.end;
    }
    return end == image.size;
}

StreamStatus PrewrittenImage::finish(const MergeLayout &layout, MergeOutcome &outcome)
{
    // The file was read once, in chunks that each opened it: one that changed meanwhile may
    // have given the image bytes of both.
    if (!layout.images.first().decoded->openRecords()) {
        outcome.failedImage = 0;
        return StreamStatus::ShortRead;
    }
    const ChecksumAlgorithm &algorithm = headerChecksum();
    quint32 total = algorithm.finish(algorithm.start());
    qint64 end = 0;
    const auto join = [&](const Share &share) {
        total = algorithm.combine(total, share.crc, share.end - share.begin);
        end = share.end;
    };
    for (const Share &share : shares) {
        if (share.begin < 0)
            continue;
        if (share.begin > end) {
            Share gap;
            ShareFiller(gap, fd, base, fill, stop).fillBetween(end, share.begin);
            if (!gap.written)
                return writeFailure();
            join(gap);
        }
        join(share);
    }
    outcome.crc = total;
    const QByteArray stamped = headerBlockBytes(static_cast<quint32>(outcome.length), total);
    return writeHeaderBlock(output->device(), outcome.length, stamped)
            ? StreamStatus::Ok
            : failedCall(StreamStatus::ShortWrite);
}
