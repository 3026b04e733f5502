#include "merge/imagesummary.h"
#include "io/imagesink.h"
#include "merge/checksumrun.h"
#include "merge/headerblock.h"
#include "merge/imagestream.h"
#include "merge/inputsource.h"
#include "merge/mergeplan.h"

#include <QtEndian>

#include <algorithm>

namespace {

// A sink that only takes a second checksum of what streams through.
class ChecksumSink : public ImageSink
{
public:
    explicit ChecksumSink(const ChecksumAlgorithm &algorithm) : run(algorithm) { }
    bool write(const char *data, qint64 length) override
    {
        run.add(data, length);
        return true;
    }
    quint32 value() const { return run.value(); }

private:
    ChecksumRun run;
};

// A sparse hex or S-record image leaves its erased end out, so its length field may reach past
// its last byte: the header then holds when it matches the image filled with 0xFF up to there.
void extendToLengthField(ImageCheck &header)
{
    const qint64 erased = qint64(header.storedLength) - header.size;
    if (erased <= 0 || header.storedLength > MaxImageLength)
        return;
    const ChecksumAlgorithm &algorithm = headerChecksum();
    const quint32 extended
            = algorithm.combine(header.computedCrc, fillChecksum(algorithm, erased), erased);
    if (extended != header.storedCrc)
        return;
    header.size = header.storedLength;
    header.computedCrc = extended;
}

// A UF2 file's last block is filled past the image it carries, so the decoded bytes may reach
// past the length field: the header then holds for the bytes up to it when all after it are 0xFF.
class ShorterImage
{
public:
    void take(const QByteArray &block, const char *piece, qint64 offset, qint64 pieceLength,
              qint64 decodedLength)
    {
        if (offset == 0) {
            const qint64 stored = qFromLittleEndian<quint32>(block.constData());
            length = stored >= HeaderEnd && stored < decodedLength ? stored : -1;
        }
        if (length < 0)
            return;
        const qint64 inside = qBound<qint64>(0, length - offset, pieceLength);
        crc.add(piece, inside);
        const char *rest = piece + inside;
        fillAfter = fillAfter && std::all_of(rest, piece + pieceLength, [](char c) {
                        return c == '\xFF';
                    });
    }
    // Describes the image as its first length bytes when they are all it holds but fill.
    void apply(const QByteArray &block, ImageCheck &header) const
    {
        if (length < 0 || !fillAfter)
            return;
        header.size = length;
        header.computedCrc = headerChecksum().patch(
                crc.value(), block, QByteArray(int(HeaderBlockSize), '\xFF'), length - HeaderEnd);
    }

private:
    qint64 length = -1;
    ChecksumRun crc;
    bool fillAfter = true;
};

void takeStoredFields(const QByteArray &block, ImageCheck &check)
{
    check.storedLength = qFromLittleEndian<quint32>(block.constData());
    check.storedCrc = qFromLittleEndian<quint32>(block.constData() + 4);
    check.storedInvertedCrc = qFromLittleEndian<quint32>(block.constData() + 8);
}

} // namespace

ImageSummary summarizeImage(const QString &path, std::shared_ptr<const SparseImage> decoded,
                            qint64 length)
{
    ImageSummary summary;
    summary.header.size = length;
    const bool sparse = decoded != nullptr;
    // The first piece holds the whole block whenever the image is long enough for one.
    QByteArray block;
    ShorterImage shorter;
    const PieceEdit keepingBlock = [&, length](char *piece, qint64 offset, qint64 pieceLength) {
        if (offset == 0 && pieceLength >= HeaderEnd)
            block = QByteArray(piece + HeaderOffset, int(HeaderBlockSize));
        if (sparse && !block.isEmpty())
            shorter.take(block, piece, offset, pieceLength, length);
    };
    ChecksumSink zlib(*checksumNamed(QStringLiteral("crc32")));
    PieceStream stream(&zlib, keepingBlock);
    const std::unique_ptr<ImageSource> source = openImageSource(path, std::move(decoded));
    summary.status = source ? stream.copy(*source, length) : StreamStatus::SourceUnreadable;
    if (summary.status != StreamStatus::Ok)
        return summary;
    summary.headerCrc = stream.crc();
    summary.zlibCrc = zlib.value();
    if (block.isEmpty())
        return summary;
    summary.header.readable = true;
    takeStoredFields(block, summary.header);
    summary.header.computedCrc = headerChecksum().patch(
            summary.headerCrc, block, QByteArray(int(HeaderBlockSize), '\xFF'), length - HeaderEnd);
    if (sparse) {
        extendToLengthField(summary.header);
        shorter.apply(block, summary.header);
    }
    return summary;
}
