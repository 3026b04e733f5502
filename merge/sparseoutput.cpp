#include "merge/sparseoutput.h"
#include "formats/imageformat.h"
#include "formats/addressedsink.h"
#include "merge/headerblock.h"
#include "merge/mergeplan.h"

namespace {

class SuppliedBytesSink : public ImageSink
{
public:
    SuppliedBytesSink(std::unique_ptr<AddressedSink> addressed, QVector<ByteRange> supplied)
        : addressed(std::move(addressed)), supplied(std::move(supplied))
    {
    }

    bool write(const char *data, qint64 length) override
    {
        const qint64 end = offset + length;
        for (; next < supplied.size() && supplied[next].begin < end; ++next) {
            const qint64 from = qMax(supplied[next].begin, offset);
            const qint64 to = qMin(supplied[next].end, end);
            addressed->skip(from - written);
            if (!addressed->write(data + (from - offset), to - from))
                return false;
            written = to;
            if (supplied[next].end > end)
                break;
        }
        offset = end;
        return true;
    }
    bool finish() override { return addressed->finish(); }

private:
    std::unique_ptr<AddressedSink> addressed;
    QVector<ByteRange> supplied;
    int next = 0;
    qint64 offset = 0; // of the next byte streamed in
    qint64 written = 0; // the addressed sink's position
};

} // namespace

QVector<ByteRange> imageRanges(const ImagePlacement &image, const QVector<ByteRange> &cleared)
{
    return subtractRanges({ { image.start, image.start + image.size } }, cleared + holesOf(image));
}

QVector<ByteRange> suppliedRanges(const MergeLayout &layout)
{
    QVector<ByteRange> ranges;
    for (const ImagePlacement &image : layout.images)
        ranges += imageRanges(image, layout.cleared);
    if (layout.header)
        ranges.append({ HeaderOffset, qMin(HeaderEnd, mergedLength(layout)) });
    for (const StoredChecksum &checksum : layout.checksums)
        ranges.append(checksum.stored());
    return joinRanges(ranges);
}

std::unique_ptr<ImageSink> makeSparseSink(const MergeLayout &layout, ImageFormat format,
                                          QIODevice &device, const SinkOptions &options)
{
    std::unique_ptr<AddressedSink> addressed = makeAddressedSink(format, device, options);
    const QVector<ByteRange> supplied = suppliedRanges(layout);
    addressed->prepare(supplied);
    return std::make_unique<SuppliedBytesSink>(std::move(addressed), supplied);
}
