#include "merge/copywriter.h"
#include "io/platform.h"
#include "formats/decodedcopy.h"
#include "formats/sparseimage.h"
#include "merge/checksumrun.h"
#include "merge/headerblock.h"

#include <QFileDevice>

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
    ShareFiller(CopyWriter::Share &share, CopyWriter::Destination &to) : share(share), to(to) { }

    void take(quint64 address, const unsigned char *data, int length) override
    {
        if (!good())
            return;
        const qint64 offset = to.firstOffset + qint64(address - to.firstAddress);
        if (address < to.firstAddress || (share.begin >= 0 && offset < next)) {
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

    // Fill alone from offset from up to end, for a gap between the chunks' shares.
    void fillBetween(qint64 from, qint64 end)
    {
        startAt(from);
        fillTo(end);
        finish();
    }

private:
    bool good() const { return written && !to.abandoned.load(std::memory_order_relaxed); }
    void abandon()
    {
        written = false;
        to.abandoned = true;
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
            std::memset(piece.data() + used, to.fill, size_t(length));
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
        addChecksum();
        if (!writeAt(to.fd, piece.constData(), used, pieceStart)) {
            int none = 0;
            to.writeError.compare_exchange_strong(none, errno ? errno : EIO);
            abandon();
        }
        // The disk starts on what is written while the rest is decoded, so that the sync
        // before the commit has less left to wait for.
        const qint64 before = to.written.fetch_add(used);
        if (to.writeBack && (before + used) / WritebackBytes != before / WritebackBytes)
            startWriteback(to.fd);
        pieceStart += used;
        used = 0;
    }

    // The header's checksum takes its block as 0xFF, as it lies before it is stamped.
    void addChecksum()
    {
        const qint64 end = pieceStart + used;
        const qint64 from = to.headerErased ? qBound(pieceStart, HeaderOffset, end) : end;
        const qint64 until = to.headerErased ? qBound(pieceStart, HeaderEnd, end) : end;
        checksum.add(piece.constData(), from - pieceStart);
        const QByteArray erased(int(until - from), '\xFF');
        checksum.add(erased.constData(), erased.size());
        checksum.add(piece.constData() + (until - pieceStart), end - until);
    }

    CopyWriter::Share &share;
    CopyWriter::Destination &to;
    ChecksumRun checksum;
    QByteArray piece = QByteArray(PieceBytes, Qt::Uninitialized);
    qint64 pieceStart = 0; // the file offset of the piece's first byte
    int used = 0;
    qint64 next = 0; // the file offset that follows the last byte taken
    bool written = true;
};

} // namespace

CopyWriter::CopyWriter(QFileDevice &file, quint8 fill, bool headerErased, OffsetOf offsetOf,
                       std::shared_ptr<void> keep)
    : file(file), offsetOf(std::move(offsetOf)), keep(std::move(keep))
{
    to.fd = file.handle();
    to.fill = fill;
    to.headerErased = headerErased;
    to.writeBack = !this->keep;
}

StreamStatus CopyWriter::writeFailure() const
{
    const int error = to.writeError.load();
    return error == 0 ? StreamStatus(StreamStatus::Ok)
                      : StreamStatus(StreamStatus::ShortWrite, error);
}

bool CopyWriter::begin(quint64 firstAddress, int chunks)
{
    const std::optional<qint64> offset = offsetOf(firstAddress);
    // Nothing of the file goes through Qt's buffer: the chunks write to its descriptor.
    if (!offset || *offset < 0 || !file.flush())
        return false;
    to.firstAddress = firstAddress;
    to.firstOffset = *offset;
    to.abandoned = false;
    shares.assign(size_t(chunks), Share());
    return true;
}

std::unique_ptr<ChunkBytes> CopyWriter::chunk(int index)
{
    return std::make_unique<ShareFiller>(shares[size_t(index)], to);
}

std::optional<quint32> CopyWriter::joinShares(qint64 length)
{
    const ChecksumAlgorithm &algorithm = headerChecksum();
    quint32 total = algorithm.finish(algorithm.start());
    qint64 end = -1;
    for (const Share &share : shares) {
        if (share.begin < 0)
            continue;
        // The records went back across chunks, or a chunk did not finish.
        if (!share.written || (end < 0 && share.begin != to.firstOffset) || share.begin < end)
            return std::nullopt;
        if (end >= 0 && share.begin > end) {
            Share gap;
            ShareFiller(gap, to).fillBetween(end, share.begin);
            if (!gap.written)
                return std::nullopt;
            total = algorithm.combine(total, gap.crc, gap.end - gap.begin);
        }
        total = algorithm.combine(total, share.crc, share.end - share.begin);
        end = share.end;
    }
    if (end != to.firstOffset + length)
        return std::nullopt;
    return total;
}

std::shared_ptr<const DecodedCopy> CopyWriter::copyOf(const SparseImage &image)
{
    // A file changed while its chunks read it may have given them bytes of both versions.
    if (to.abandoned || image.isEmpty() || image.lowest() != to.firstAddress
        || !image.unchanged())
        return nullptr;
    const qint64 length = image.span();
    const std::optional<quint32> crc = joinShares(length);
    if (!crc)
        return nullptr;
    auto copy = std::make_shared<DecodedCopy>();
    copy->path = file.fileName();
    copy->at = to.firstOffset;
    copy->address = to.firstAddress;
    copy->length = length;
    copy->fill = to.fill;
    copy->crc = crc;
    copy->keep = keep;
    return copy;
}
